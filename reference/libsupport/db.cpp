/*
 * Puts a thin layer over one SQLite connection. Db opens the file, turns SQLite result codes into
 * library failures through Raise, and keeps prepared statements for reuse. Statement binds
 * parameters, steps rows and reads columns; when it ends, it finalizes a statement it prepared
 * itself and resets a kept one. Transaction begins on construction and rolls back in its
 * destructor unless Commit went through. Extended result codes are turned on, so each check that
 * picks a case masks the code with 0xFF first; Statement and Transaction hold a reference to their
 * Db, which must outlive them.
 */
#include "reference/libsupport/db.h"

#include "reference/libsupport/refobject.h"
#include "sorvik/rovoapi.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

#include <sqlite3.h>

namespace sorvik::rovo {

namespace status = cv::rovo::status;

namespace {

// A URI for a read-only open; immutable when the file cannot be shared
// with a writer because its shared-memory file cannot be made.
QByteArray ReadOnlyUri(const QString &file, bool immutable)
{
    // Percent-encodes the encoded file name except '/', so characters such as '?', '#' or '%'
    // cannot end the path early: "/data/a b.db" gives "file:/data/a%20b.db?mode=ro".
    return "file:" + QUrl::toPercentEncoding(QFile::encodeName(file), "/") + "?mode=ro" +
           (immutable ? "&immutable=1" : "");
}

} // namespace

Db::Db(const QString &file, bool create, int busyMilliseconds, bool readOnly) : m_file(file), m_readOnly(readOnly)
{
    // FULLMUTEX opens the connection in SQLite's serialized mode; only a read-only open takes a
    // URI, and create matters only for a writable one.
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX
                               : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    int result = sqlite3_open_v2(readOnly ? ReadOnlyUri(file, false).constData() : QFile::encodeName(file).constData(),
                                 &m_db, flags, nullptr);
    // Opening does not read the file, so this query forces a first read. If it fails, the
    // connection is reopened with immutable=1, which reads the file without making the
    // shared-memory file.
    if (result == SQLITE_OK && readOnly &&
        sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        result = sqlite3_open_v2(ReadOnlyUri(file, true).constData(), &m_db, flags, nullptr);
    }
    if (result != SQLITE_OK) {
        // When the open could not even allocate a connection, m_db is null and there is no message
        // to ask for.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        ref::Fail(result == SQLITE_NOMEM ? status::OutOfMemory : status::StoreUnavailable,
                  QStringLiteral("the Sorvik store %1 cannot be opened: %2").arg(file, message).toStdU16String());
    }
    // From here on, results carry extended codes, which is why Raise and Transaction compare
    // result & 0xFF.
    sqlite3_extended_result_codes(m_db, 1);
    SetBusyTimeout(busyMilliseconds);
}

Db::~Db()
{
    // Kept statements are finalized first, so sqlite3_close_v2 can free the connection at once
    // instead of deferring until they are gone.
    for (auto &[sql, kept] : m_kept)
        sqlite3_finalize(kept.statement);
    sqlite3_close_v2(m_db);
}

Statement Db::Kept(const char *sql)
{
    // operator[] adds an empty entry at the first use of sql; the map is keyed by the text, so two
    // pointers to equal SQL share one entry.
    KeptStatement &kept = m_kept[sql];
    // The same statement used twice at once gets a statement of its own.
    if (kept.inUse)
        return Statement(*this, sql);
    if (!kept.statement) {
        // PERSISTENT tells SQLite the statement will be kept a long time; on failure the empty
        // entry is removed, so the next use tries again.
        const int result = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept.statement, nullptr);
        if (result != SQLITE_OK) {
            m_kept.erase(sql);
            Raise(result, sql);
        }
    }
    // The returned Statement marks the entry in use; its destructor resets the statement and marks
    // the entry free.
    return Statement(*this, kept.statement, &kept.inUse);
}

void Db::Exec(const char *sql)
{
    const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        Raise(result, sql);
}

// The number of rows changed by the latest INSERT, UPDATE or DELETE on this connection.
std::int64_t Db::Changes() const
{
    return sqlite3_changes64(m_db);
}

void Db::SetBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

void Db::Raise(int result, const char *what) const
{
    // On a read-only Db, a write refused as read-only gets its own message instead of SQLite's.
    if (m_readOnly && (result & 0xFF) == SQLITE_READONLY)
        ref::Fail(status::StoreUnavailable,
                  QStringLiteral("the Sorvik store %1 may only be read by this user: it can be viewed, not changed")
                      .arg(m_file)
                      .toStdU16String());
    const QString text = QStringLiteral("the Sorvik store %1: %2 (%3)")
                             .arg(m_file, QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(what));
    std::int32_t code = status::StoreUnavailable;
    // The primary code picks the status: SQLITE_CONSTRAINT_UNIQUE, 2067, masks to 19, which is
    // SQLITE_CONSTRAINT, and becomes Conflict. Any code not listed stays StoreUnavailable.
    switch (result & 0xFF) {
    case SQLITE_NOMEM:
        code = status::OutOfMemory;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        code = status::StoreCorrupt;
        break;
    case SQLITE_CONSTRAINT:
        code = status::Conflict;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = status::UpdateTimedOut;
        break;
    default:
        break;
    }
    ref::Fail(code, text.toStdU16String());
}

// Prepares a statement of its own, which the destructor finalizes; m_inUse stays null.
Statement::Statement(Db &db, const char *sql) : m_db(db)
{
    const int result = sqlite3_prepare_v2(db.Handle(), sql, -1, &m_statement, nullptr);
    if (result != SQLITE_OK)
        db.Raise(result, sql);
}

Statement::Statement(Db &db, sqlite3_stmt *kept, bool *inUse) : m_db(db), m_statement(kept), m_inUse(inUse)
{
    *m_inUse = true;
}

// A statement prepared by this object is finalized. A kept one is reset and its bindings cleared,
// so that no read stays open, and it is handed back to Db::Kept.
Statement::~Statement()
{
    if (!m_inUse) {
        sqlite3_finalize(m_statement);
        return;
    }
    Reset();
    *m_inUse = false;
}

Statement &Statement::Bind(int index, const QString &text)
{
    // Text, never NULL, also for a null QString; SQLite converts it itself.
    const void *characters = text.isNull() ? static_cast<const void *>(u"") : static_cast<const void *>(text.utf16());
    // SQLite wants the length in bytes, two per UTF-16 unit. A null QString binds u"" with length
    // 0, which is an empty text, and TRANSIENT makes SQLite copy the characters.
    const int result = sqlite3_bind_text16(m_statement, index, characters, int(text.size() * 2), SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        m_db.Raise(result, sqlite3_sql(m_statement));
    return *this;
}

Statement &Statement::Bind(int index, std::int64_t value)
{
    const int result = sqlite3_bind_int64(m_statement, index, value);
    if (result != SQLITE_OK)
        m_db.Raise(result, sqlite3_sql(m_statement));
    return *this;
}

Statement &Statement::BindUtf8(int index, std::string_view text)
{
    // STATIC means no copy is made: SQLite reads the caller's bytes when the statement is stepped.
    const int result = sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_STATIC);
    if (result != SQLITE_OK)
        m_db.Raise(result, sqlite3_sql(m_statement));
    return *this;
}

Statement &Statement::BindNull(int index)
{
    const int result = sqlite3_bind_null(m_statement, index);
    if (result != SQLITE_OK)
        m_db.Raise(result, sqlite3_sql(m_statement));
    return *this;
}

// Raise does not return, so any result other than ROW or DONE ends here with a failure.
bool Statement::Step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_db.Raise(result, sqlite3_sql(m_statement));
}

// Steps until DONE, discarding any rows.
void Statement::Run()
{
    while (Step()) {
    }
}

void Statement::Reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

QString Statement::Text(int column) const
{
    // The byte count is asked for after the text and used as the length, so a text holding NUL
    // bytes is kept whole; a NULL column gives a null QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

std::u16string_view Statement::Text16(int column) const
{
    // Plain ASCII, by far the most common text here, is widened without
    // SQLite's conversion, which allocates a copy of its own for each value.
    const auto *utf8 = sqlite3_column_text(m_statement, column);
    const std::size_t length = std::size_t(sqlite3_column_bytes(m_statement, column));
    // An empty text counts as ASCII and gives an empty view. A NULL column has no pointer and
    // falls through to the UTF-16 branch, which also gives an empty view.
    if (utf8 && std::all_of(utf8, utf8 + length, [](unsigned char c) { return c < 0x80; })) {
        m_widened.assign(utf8, utf8 + length);
        return m_widened;
    }
    // The view points into SQLite's own buffer; sqlite3_column_bytes16 counts bytes, hence the
    // division by 2.
    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column));
    return text ? std::u16string_view(text, std::size_t(sqlite3_column_bytes16(m_statement, column)) / 2)
                : std::u16string_view();
}

std::string Statement::Utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
}

std::int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Transaction::Transaction(Db &db, Kind kind, std::int32_t timeoutCode) : m_db(db), m_timeoutCode(timeoutCode)
{
    // IMMEDIATE takes the write lock at once, so a busy store shows up here and not at the first
    // write; a read transaction is deferred.
    const char *begin = kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN";
    const int result = sqlite3_exec(db.Handle(), begin, nullptr, nullptr, nullptr);
    // Waiting has already used the busy time-out, so a lock that is still held reports the
    // caller's time-out code instead of Raise's UpdateTimedOut.
    if ((result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED)
        ref::Fail(timeoutCode, QStringLiteral("the Sorvik store %1 stayed locked by another writer")
                                   .arg(db.File())
                                   .toStdU16String());
    if (result != SQLITE_OK)
        db.Raise(result, begin);
    // Set only after BEGIN has succeeded, so the destructor rolls back only a transaction that
    // exists.
    m_open = true;
}

Transaction::~Transaction()
{
    // The rollback's result is ignored, since a destructor has no way to report it.
    if (m_open)
        sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    const int result = sqlite3_exec(m_db.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) {
        m_open = false;
        return;
    }
    // A commit that did not go through is rolled back by the destructor.
    if ((result & 0xFF) == SQLITE_BUSY)
        ref::Fail(m_timeoutCode, QStringLiteral("the Sorvik store %1 stayed locked while committing")
                                     .arg(m_db.File())
                                     .toStdU16String());
    // Any other failure, LOCKED included, goes through Raise.
    m_db.Raise(result, "COMMIT");
}

} // namespace sorvik::rovo
