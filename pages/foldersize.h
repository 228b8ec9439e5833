#pragma once

// How much room an index folder takes, and how much free space a move of
// it needs, in the units the Advanced page speaks of (KB, MB, GB of 1024,
// 1024² and 1024³ bytes).

#include <QString>

#include <cstdint>
#include <optional>

namespace pages {

constexpr std::uint64_t kKilobyte = 1024;
constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kGigabyte = 1024 * 1024 * 1024;

// value units of unit bytes.
struct StorageSize
{
    double value = 0;
    std::uint64_t unit = kKilobyte;

    double Bytes() const { return value * double(unit); }
};

// The size of everything below folder: every file, link and other entry by
// its own size, a symbolic link as itself, never followed (folder itself
// may be one). Each folder counts once, however often it is reached, and
// depth and name lengths set no limit. Entries that cannot be read are left
// out; a folder that cannot be opened measures 0. The unit grows from KB as
// the sizes do, the way the total was always counted: per file, and per
// folder as its subfolders add up.
StorageSize MeasureFolder(const QString &folder);

// The bytes this user may still write on the volume of path (of the
// nearest folder above it that exists, for a folder still to be made);
// nothing when the system does not say.
std::optional<std::uint64_t> AvailableBytes(const QString &path);

// What a move of an index of size needs free at its new place: its size
// plus 20 MB, the 20 MB in whole units of size's unit (so nothing in GB).
StorageSize RequiredSpace(const StorageSize &size);

// value with two decimals, truncated, and its digits grouped by three
// ("1,234,567.89" with the module's separators); "0" for less than 0.01.
QString FormatSizeValue(double value);
// The value and its unit ("320.00 MB").
QString FormatStorageSize(const StorageSize &size);

} // namespace pages
