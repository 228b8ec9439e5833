#pragma once

// The indexing schedule as the Indexer page shows it: the entries of its
// recurrence list and the server's schedule kinds, and the weekday of a
// weekly schedule, which the date of the schedule's date-time carries.
// Dates are calendar dates as stored, never converted between time zones.

#include "sorvik/rovoapi.h"

#include <cstdint>
#include <optional>

namespace pages {

// The entries of the recurrence list, in their order.
enum class Recurrence
{
    Hourly,
    Daily,
    Weekly,
    Never,
};
constexpr int kRecurrenceEntries = 4;

// The entry that shows the server's kind, with whether showing it there
// changes it (the older weekly form is written back as weekly); nothing for
// a kind the list has no entry for.
struct ShownKind
{
    Recurrence recurrence;
    bool rewritten;
};
std::optional<ShownKind> RecurrenceOfKind(std::int32_t kind);
std::int32_t KindOfRecurrence(Recurrence recurrence);

// Monday = 0 ... Sunday = 6; nothing for a date that does not exist.
std::optional<int> WeekdayOf(const cv::rovo::CalendarTime &when);
// when with its date replaced by the fixed date that falls on weekday (0 to 6).
void SetWeekdayDate(cv::rovo::CalendarTime &when, int weekday);

} // namespace pages
