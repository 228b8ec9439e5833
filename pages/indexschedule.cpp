/*
 * Maps the server's schedule kinds to and from the positions of the recurrence list, and a
 * schedule date to and from its weekday. Reading uses the stored date's own day of the week.
 * Writing replaces year, month and day with the kWeekdayDates entry for that weekday and leaves
 * the time of day alone.
 */
#include "pages/indexschedule.h"

#include <QDate>

#include <array>

namespace pages {

namespace {

struct Date
{
    std::int32_t year, month, day;
};

// The dates that weekly schedules have always been written with, one per
// weekday from Monday on; servers and configuration files expect them.
constexpr std::array<Date, 7> kWeekdayDates = {{
    {2005, 6, 27},
    {2005, 6, 28},
    {1977, 9, 14},
    {1980, 6, 19},
    {2005, 6, 17},
    {2008, 9, 6},
    {2005, 6, 26},
}};

} // namespace

// Unknown kinds give nothing, which the Indexer page shows as no selection.
std::optional<ShownKind> RecurrenceOfKind(std::int32_t kind)
{
    switch (kind) {
    case cv::rovo::kScheduleHourly:
        return ShownKind{Recurrence::Hourly, false};
    case cv::rovo::kScheduleDaily:
        return ShownKind{Recurrence::Daily, false};
    case cv::rovo::kScheduleWeekly:
        return ShownKind{Recurrence::Weekly, false};
    case cv::rovo::kScheduleWeeklyLegacy:
        return ShownKind{Recurrence::Weekly, true};
    case cv::rovo::kScheduleNever:
        return ShownKind{Recurrence::Never, false};
    default:
        return std::nullopt;
    }
}

std::int32_t KindOfRecurrence(Recurrence recurrence)
{
    switch (recurrence) {
    case Recurrence::Hourly:
        return cv::rovo::kScheduleHourly;
    case Recurrence::Daily:
        return cv::rovo::kScheduleDaily;
    case Recurrence::Weekly:
        return cv::rovo::kScheduleWeekly;
    case Recurrence::Never:
        break;
    }
    // Never, and any value outside the enum, map to kScheduleNever.
    return cv::rovo::kScheduleNever;
}

std::optional<int> WeekdayOf(const cv::rovo::CalendarTime &when)
{
    const QDate date(when.year, when.month, when.day);
    if (!date.isValid())
        return std::nullopt;
    // QDate numbers Monday 1 to Sunday 7, so Sunday gives 6.
    return date.dayOfWeek() - 1;
}

void SetWeekdayDate(cv::rovo::CalendarTime &when, int weekday)
{
    // at() throws std::out_of_range outside 0 to 6; a weekday of -1 becomes a huge size_t and
    // throws as well.
    const Date &date = kWeekdayDates.at(std::size_t(weekday));
    when.year = date.year;
    when.month = date.month;
    when.day = date.day;
}

} // namespace pages
