/*
 * Two helpers for tests of the indexing server. One rewrites an indexed file so that its size and
 * times stay as they were. The other reads a single integer from one of the server's SQLite files.
 */
#include "support/indexedfiles.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

namespace testsupport {

void RewriteUnnoticed(const std::filesystem::path &file, const std::string &content)
{
    struct stat before
    {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0) << file;
    // The length must match so the size cannot give the change away. A failing ASSERT returns from
    // this function early.
    ASSERT_EQ(std::size_t(before.st_size), content.size()) << "the same length";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    // Both the access and modification times from before, restored with nanosecond precision by
    // utimensat.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::int64_t QueryValue(const std::filesystem::path &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
    // Waits up to 5 s on a lock held by another connection rather than failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *statement = nullptr;
    // Stays -1 when prepare or step fails, for example on a missing table, as well as when no row
    // comes back.
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace testsupport
