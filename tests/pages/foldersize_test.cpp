// Measuring an index folder on the real file system, the free space a move
// needs, and how its size is written.

#include "pages/foldersize.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Removes name below the folder fd and everything in it, however deep.
void RemoveTree(int fd, const char *name)
{
    // O_NOFOLLOW makes the open fail on a symbolic link as well as on a plain file. Both then fall
    // to the else branch, which unlinks the entry itself, so a link to a folder never leads the
    // removal into its target.
    const int folder = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (folder >= 0) {
        // fdopendir takes over the descriptor it is given. Passing a dup keeps folder open for the
        // recursive calls and for closing afterwards.
        if (DIR *entries = ::fdopendir(::dup(folder))) {
            // The names are collected and the stream closed before anything is removed, so no
            // folder changes while it is being read and only one stream per level is open.
            std::vector<std::string> names;
            while (const dirent *entry = ::readdir(entries)) {
                if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                    names.emplace_back(entry->d_name);
            }
            ::closedir(entries);
            // Each recursion opens relative to the parent's descriptor, so no call ever sees a
            // path longer than a single name.
            for (const std::string &inner : names)
                RemoveTree(folder, inner.c_str());
        }
        ::close(folder);
        ::unlinkat(fd, name, AT_REMOVEDIR);
    } else {
        ::unlinkat(fd, name, 0);
    }
}

using pages::FormatSizeValue;
using pages::FormatStorageSize;
using pages::kGigabyte;
using pages::kKilobyte;
using pages::kMegabyte;
using pages::MeasureFolder;
using pages::RequiredSpace;
using pages::StorageSize;

class FolderSize : public ::testing::Test
{
protected:
    // A file of bytes that takes no room on the disk.
    std::filesystem::path File(const std::string &relative, std::uint64_t bytes) const
    {
        const std::filesystem::path path = m_dir.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream{path};
        // The file is created empty and then extended to the requested size, so even a
        // gigabyte-sized file is made without writing its bytes.
        std::filesystem::resize_file(path, bytes);
        return path;
    }
    StorageSize Measure(const std::string &relative = {}) const
    {
        // With the default empty relative path, the temporary folder itself is measured.
        return MeasureFolder(QString::fromStdString((m_dir.path() / relative).string()));
    }

    testsupport::TempDir m_dir;
};

void ExpectSize(const StorageSize &size, double value, std::uint64_t unit)
{
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which the fractional sums below rely
    // on. The unit must match exactly.
    EXPECT_DOUBLE_EQ(size.value, value);
    EXPECT_EQ(size.unit, unit);
}

TEST_F(FolderSize, TheUnitGrowsWithTheSizesFileByFileAndFolderByFolder)
{
    // An empty folder measures 0 in kilobytes, the smallest unit used here.
    ExpectSize(Measure(), 0, kKilobyte);
    File("a", 600 * kKilobyte);
    File("b", 512);
    // 600 KB plus 512 bytes gives 600 + 512/1024 = 600.5 KB.
    ExpectSize(Measure(), 600.5, kKilobyte); // a small file counts with its share

    File("sub/c", 2 * kMegabyte);
    // What was counted in KB is converted, not dropped.
    ExpectSize(Measure(), 2 + 600.5 / 1024, kMegabyte);

    File("sub/d", 2 * kGigabyte);
    // The 2 MB already in sub becomes 2/1024 GB, and the 600.5 KB becomes 600.5/1048576 GB, on top
    // of the 2 GB file.
    ExpectSize(Measure(), 2 + 2.0 / 1024 + 600.5 / (1024 * 1024), kGigabyte);
}

TEST_F(FolderSize, SubfoldersAddUpInTheUnitTheyWereCountedIn)
{
    File("x/a", 600 * kKilobyte);
    File("y/b", 600 * kKilobyte);
    ExpectSize(Measure(), 1200, kKilobyte);
    ExpectSize(Measure("x"), 600, kKilobyte);
    File("sub/c", 2000 * kKilobyte);
    // The 2000 KB folder measures as 1.953 MB, so the total moves to megabytes: (2000 + 1200)/1024
    // = 3.125 MB.
    ExpectSize(Measure(), 2000 / 1024.0 + 1200.0 / 1024, kMegabyte);
}

TEST_F(FolderSize, ALinkCountsAsItselfAndALoopIsMeasuredOnce)
{
    File("data/big", 5 * kGigabyte);
    const std::filesystem::path index = m_dir.path() / "index";
    std::filesystem::create_directories(index / "inner");
    File("index/status", 10 * kKilobyte);
    std::filesystem::create_symlink(m_dir.path() / "data", index / "to-data");
    std::filesystem::create_symlink(m_dir.path() / "data/big", index / "to-big");
    std::filesystem::create_symlink(index, index / "inner" / "loop");
    // A link's size is taken to be the length of the path it holds, so the expected extra bytes
    // are the sum of the three link targets' lengths.
    const double links = double(std::filesystem::read_symlink(index / "to-data").string().size() +
                                std::filesystem::read_symlink(index / "to-big").string().size() +
                                std::filesystem::read_symlink(index / "inner" / "loop").string().size());
    // Only the 10 KB status file and the three links count. Neither the 5 GB file behind to-big
    // nor the loop back into index adds anything.
    ExpectSize(Measure("index"), 10 + links / 1024, kKilobyte);

    // The index folder itself may be a link.
    std::filesystem::create_symlink(index, m_dir.path() / "index-link");
    ExpectSize(Measure("index-link"), 10 + links / 1024, kKilobyte);
}

TEST_F(FolderSize, DepthAndLongNamesSetNoLimit)
{
    // Deeper than the longest path the system takes in one piece (4096), and
    // with names longer than 256 minus the path.
    const std::string name(250, 'n');
    // Forty levels of 250-character names make a path over 10,000 characters. Each level is
    // created and opened relative to the previous descriptor, so no call needs the full path.
    int fd = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    constexpr int kLevels = 40;
    for (int level = 0; level < kLevels; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::ftruncate(file, off_t(kKilobyte)), 0);
        ::close(file);
    }
    ::close(fd);
    // Each level holds one 1 KB file, so the total is 40 KB.
    ExpectSize(Measure(), kLevels, kKilobyte);

    // Too deep for removal by path.
    const int top = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    RemoveTree(top, name.c_str());
    ::close(top);
}

TEST_F(FolderSize, WhatCannotBeOpenedMeasuresNothing)
{
    // A missing path and a plain file both measure 0 KB without failing.
    ExpectSize(Measure("missing"), 0, kKilobyte);
    File("plain", 4 * kKilobyte);
    ExpectSize(Measure("plain"), 0, kKilobyte);
}

TEST(RequiredSpace, TheIndexAndTwentyMegabytesInItsOwnUnit)
{
    // RequiredSpace adds 20 MB expressed in the input's own unit, in whole units. In gigabytes
    // that adds nothing (1.5 stays 1.5), in megabytes 300 becomes 320, and in kilobytes 0 becomes
    // 20 × 1024 = 20480.
    const StorageSize gigabytes = RequiredSpace({1.5, kGigabyte});
    ExpectSize(gigabytes, 1.5, kGigabyte);
    EXPECT_EQ(FormatStorageSize(gigabytes).toStdString(), "1.50 GB"); // 20 MB is 0 whole GB
    const StorageSize megabytes = RequiredSpace({300, kMegabyte});
    ExpectSize(megabytes, 320, kMegabyte);
    EXPECT_EQ(FormatStorageSize(megabytes).toStdString(), "320.00 MB");
    ExpectSize(RequiredSpace({0, kKilobyte}), 20480, kKilobyte);
    EXPECT_EQ(FormatStorageSize(RequiredSpace({0, kKilobyte})).toStdString(), "20,480.00 KB");
    // Bytes multiplies the value by its unit: 320 × kMegabyte.
    EXPECT_DOUBLE_EQ(RequiredSpace({300, kMegabyte}).Bytes(), 320.0 * kMegabyte);
}

TEST(RequiredSpace, ValuesAreTruncatedToHundredthsAndGroupedByThree)
{
    EXPECT_EQ(FormatSizeValue(1234567.891).toStdString(), "1,234,567.89");
    // Truncation, not rounding: 999.999 gives "999.99", never "1,000.00".
    EXPECT_EQ(FormatSizeValue(999.999).toStdString(), "999.99");
    EXPECT_EQ(FormatSizeValue(100000).toStdString(), "100,000.00");
    EXPECT_EQ(FormatSizeValue(1.05).toStdString(), "1.05");
    EXPECT_EQ(FormatSizeValue(0.01).toStdString(), "0.01");
    // A value that truncates to zero prints as a bare "0" without decimals, the same as zero
    // itself.
    EXPECT_EQ(FormatSizeValue(0.009).toStdString(), "0");
    EXPECT_EQ(FormatSizeValue(0).toStdString(), "0");
}

} // namespace
