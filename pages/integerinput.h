#pragma once

// Whole numbers the user types into the pages' spin edits, and the box
// that refuses one outside its range.

#include "resources/messages.h"
#include "resources/strings.h"

#include <cstdint>
#include <optional>

namespace pages {

// What a spin edit holds: nothing when it holds no number of 32 bits.
using IntegerInput = std::optional<std::uint32_t>;

inline bool InRange(const IntegerInput &value, std::uint32_t minimum, std::uint32_t maximum)
{
    return value && *value >= minimum && *value <= maximum;
}

// "Incorrect parameter value." with text (one with %1d and %2d) filled with the range.
inline sharedsource::Message RangeError(resources::Str text, std::uint32_t minimum, std::uint32_t maximum)
{
    return resources::InputError(
        resources::FormatString(text, {QString::number(minimum), QString::number(maximum)}));
}

} // namespace pages
