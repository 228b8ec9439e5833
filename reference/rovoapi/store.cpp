/*
 * Opens and prepares the SQLite store that holds a Sorvik configuration and a queue of requests.
 * OpenStore creates the folder and opens the database, read-only when this user may not change it.
 * A new, empty file gets the schema, default settings and generation counters; a version 1 store
 * is migrated. Verify then checks the application id, the version and the tables, optionally with
 * quick_check and a settings read. The remaining functions find the store from the environment,
 * clear the configuration, queue and list requests, advance the configuration generation and write
 * a commit marker beside the store.
 */
#include "reference/rovoapi/store.h"

#include "reference/libsupport/refobject.h"
#include "reference/rovoapi/config.h"
#include "sorvik/rovoapi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace sorvik::rovo {

namespace status = cv::rovo::status;

namespace {

constexpr std::int64_t kApplicationId = 0x534F5256; // "SORV"
// Version 1 kept every folder under its case-folded path; from version 2 a
// path of this platform is its own key (see PathKey).
constexpr std::int64_t kSchemaVersion = 2;
constexpr int kReadTimeoutMilliseconds = 5000;

// Initialise runs these statements in order. Because SQLite allows many NULLs in a UNIQUE column,
// only search areas, which carry an alias_key, need distinct aliases. The ON DELETE CASCADE takes
// effect only with foreign_keys on, which OpenStore sets.
const char *const kSchema[] = {
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
    // Search areas have no area_id and a unique alias key; excluded folders
    // belong to their search area and go with it.
    "CREATE TABLE folders("
    " id INTEGER PRIMARY KEY,"
    " path_key TEXT NOT NULL UNIQUE,"
    " path TEXT NOT NULL,"
    " client_path TEXT NOT NULL,"
    " alias TEXT NOT NULL,"
    " alias_key TEXT UNIQUE,"
    " tag TEXT NOT NULL,"
    " area_id INTEGER REFERENCES folders(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL DEFAULT 0,"
    " CHECK ((area_id IS NULL) = (alias_key IS NOT NULL)))",
    "CREATE INDEX folders_area ON folders(area_id)",
    "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE parselets(name_key TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " active INTEGER NOT NULL CHECK (active IN (0, 1))) WITHOUT ROWID",
    "CREATE TABLE extension_priorities(extension TEXT NOT NULL, rank INTEGER NOT NULL, parselet TEXT NOT NULL,"
    " PRIMARY KEY (extension, rank)) WITHOUT ROWID",
    "CREATE TABLE requests(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, argument TEXT NOT NULL,"
    " requested TEXT NOT NULL)",
    "CREATE TABLE area_policy(id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, note TEXT NOT NULL DEFAULT '')",
};

// RequireTables expects each of these names exactly once, so this list must match the tables
// created in kSchema.
const char *const kTables[] = {"meta", "folders", "settings", "parselets", "extension_priorities", "requests",
                               "area_policy"};

// Keeps lowercase ASCII letters, digits, '.', '_' and '-', and writes every other UTF-8 byte of
// Key(name) as %XX. A space becomes %20, and '%' itself becomes %25, so the encoding can always be
// read back unambiguously.
QString EncodeName(const QString &name)
{
    QString encoded;
    for (const char byte : Key(name).toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')
            encoded += QChar(c);
        else
            encoded += QString::asprintf("%%%02X", c);
    }
    return encoded;
}

// Returns the first column of the first row, or 0 when there is no row. It is also used for
// ordinary SELECT queries.
std::int64_t Pragma(Db &db, const char *sql)
{
    Statement statement(db, sql);
    return statement.Step() ? statement.Int(0) : 0;
}

// Places the index next to the store file: /x/local.sorvikdb gives /x/local-index.
Settings DefaultSettings(const QString &file)
{
    Settings settings;
    const QFileInfo info(file);
    settings.indexPath = info.absoluteDir().absoluteFilePath(info.completeBaseName() + QStringLiteral("-index"));
    return settings;
}

// The journal mode is set before the transaction opens, since SQLite cannot switch into WAL inside
// one. The emptiness check and the schema creation share one write transaction, so only one
// process creates the tables. The literal application_id equals kApplicationId in decimal; Verify
// rejects the store if the two differ.
void Initialise(Db &db)
{
    // WAL lets readers in other processes see the last commit while a new one is written.
    Pragma(db, "PRAGMA journal_mode=WAL");
    Transaction transaction(db, Transaction::Kind::Write, status::StoreUnavailable);
    // Another process may have initialised it meanwhile.
    if (Pragma(db, "SELECT count(*) FROM sqlite_master") != 0)
        return;
    for (const char *sql : kSchema)
        db.Exec(sql);
    WriteSettings(db, DefaultSettings(db.File()));
    Statement meta(db, "INSERT INTO meta(name, value) VALUES ('index_generation', '0'), ('config_generation', '0')");
    meta.Run();
    db.Exec("PRAGMA application_id=1397707350");
    db.Exec(QByteArray("PRAGMA user_version=" + QByteArray::number(kSchemaVersion)).constData());
    transaction.Commit();
}

// The count must be exactly 1; a missing table fails as StoreCorrupt.
void RequireTables(Db &db)
{
    for (const char *table : kTables) {
        Statement find(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        find.Bind(1, QString::fromLatin1(table));
        if (!find.Step() || find.Int(0) != 1)
            ref::Fail(status::StoreCorrupt, QStringLiteral("the Sorvik store %1 lacks the table %2")
                                                .arg(db.File(), QString::fromLatin1(table))
                                                .toStdU16String());
    }
}

// Re-keys the folders of a version 1 store, all in one transaction. No two
// keys can clash: two rows had different case-folded keys, so their paths
// differ, and a path's new key is the path itself or its case-folded form.
void MigrateFromVersion1(Db &db)
{
    Transaction transaction(db, Transaction::Kind::Write, status::StoreUnavailable);
    // Another process may have migrated it meanwhile.
    if (Pragma(db, "PRAGMA user_version") != 1)
        return;
    RequireTables(db);
    // All ids and paths are read before any update, so the UPDATE never runs on the table while
    // the SELECT is still stepping over it.
    std::vector<std::pair<std::int64_t, QString>> folders;
    Statement select(db, "SELECT id, path FROM folders");
    while (select.Step())
        folders.emplace_back(select.Int(0), select.Text(1));
    Statement update(db, "UPDATE folders SET path_key = ? WHERE id = ?");
    for (const auto &[id, path] : folders) {
        update.Bind(1, PathKey(path)).Bind(2, id).Run();
        // Reset lets the same prepared statement be bound and run again for the next row.
        update.Reset();
    }
    db.Exec("PRAGMA user_version=2");
    transaction.Commit();
}

// With full set, Verify also runs quick_check and reads the settings inside a read transaction. A
// store whose settings cannot be read then fails when it is opened rather than later.
void Verify(Db &db, bool full)
{
    const std::int64_t application = Pragma(db, "PRAGMA application_id");
    const std::int64_t version = Pragma(db, "PRAGMA user_version");
    if (application != kApplicationId)
        ref::Fail(status::StoreCorrupt,
                  QStringLiteral("%1 is not a Sorvik store").arg(db.File()).toStdU16String());
    if (version != kSchemaVersion)
        ref::Fail(status::StoreCorrupt, QStringLiteral("the Sorvik store %1 has version %2, this library reads %3")
                                            .arg(db.File())
                                            .arg(version)
                                            .arg(kSchemaVersion)
                                            .toStdU16String());
    RequireTables(db);
    if (full) {
        Statement check(db, "PRAGMA quick_check");
        if (!check.Step() || check.Text(0) != QStringLiteral("ok"))
            ref::Fail(status::StoreCorrupt, QStringLiteral("the Sorvik store %1 is damaged: %2")
                                                .arg(db.File(), check.Text(0))
                                                .toStdU16String());
        Transaction read(db, Transaction::Kind::Read, status::StoreUnavailable);
        ReadSettings(db);
    }
}

// A store this user may read but not change: the file itself, or the
// folder where the shared-memory file that every writer needs would go.
bool OnlyReadable(const QFileInfo &info)
{
    if (!info.exists())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    if (::access(file.constData(), W_OK) != 0)
        return true;
    // Even when the folder is not writable, a writer can still work if the -shm file already
    // exists, so only its absence makes the store read-only.
    return ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0 &&
           !QFileInfo::exists(info.absoluteFilePath() + QStringLiteral("-shm"));
}

} // namespace

// Precedence is CORVANE_SORVIK_STORE, then $XDG_DATA_HOME/corvane/sorvik, then
// ~/.local/share/corvane/sorvik. An empty variable counts as unset.
QString StoreFolder()
{
    const QString overridden = qEnvironmentVariable("CORVANE_SORVIK_STORE");
    if (!overridden.isEmpty())
        return overridden;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/corvane/sorvik");
}

QString StoreFile(const QString &sorvikName)
{
    // An empty name gives local.sorvikdb; any other name gives sorvik-<encoded name>.sorvikdb.
    const QString stem = sorvikName.isEmpty() ? QStringLiteral("local") : QStringLiteral("sorvik-") + EncodeName(sorvikName);
    return QDir(StoreFolder()).absoluteFilePath(stem + QStringLiteral(".sorvikdb"));
}

int CommitTimeoutMilliseconds()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("CORVANE_SORVIK_COMMIT_TIMEOUT_MS", &ok);
    // An unset, unparsable or negative value gives 10000; 0 is accepted.
    return ok && value >= 0 ? value : 10000;
}

std::unique_ptr<Db> OpenStore(const QString &file, bool verify)
{
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        ref::Fail(status::StoreUnavailable,
                  QStringLiteral("the store folder %1 cannot be created").arg(info.absolutePath()).toStdU16String());
    const bool onlyReadable = OnlyReadable(info);
    auto db = std::make_unique<Db>(file, true, kReadTimeoutMilliseconds, onlyReadable);
    db->Exec("PRAGMA foreign_keys=ON");
    // An empty file (new, or created by an earlier attempt) becomes a store;
    // any other content must already be one.
    const std::int64_t application = Pragma(*db, "PRAGMA application_id");
    // Only a file with application id 0 and no schema objects is initialised. Any other unknown
    // content goes straight to Verify, which rejects it.
    if (application == 0 && Pragma(*db, "SELECT count(*) FROM sqlite_master") == 0)
        Initialise(*db);
    else if (application == kApplicationId && Pragma(*db, "PRAGMA user_version") == 1) {
        // Migration needs write access, so a read-only user cannot open a version 1 store at all.
        if (onlyReadable)
            ref::Fail(status::StoreUnavailable,
                      QStringLiteral("the Sorvik store %1 has version 1 and may only be read by this user: "
                                     "a user who may change it must open it once to bring it to version 2")
                          .arg(db->File())
                          .toStdU16String());
        MigrateFromVersion1(*db);
    }
    Verify(*db, verify);
    return db;
}

// Deleting the folders also removes excluded folders through the cascade. Requests and meta rows,
// including the generation counters, are kept.
void ResetConfiguration(Db &db)
{
    db.Exec("DELETE FROM folders");
    db.Exec("DELETE FROM parselets");
    db.Exec("DELETE FROM extension_priorities");
    WriteSettings(db, DefaultSettings(db.File()));
}

void AddRequest(Db &db, const QString &kind, const QString &argument)
{
    Statement insert(db, "INSERT INTO requests(kind, argument, requested) VALUES (?, ?, ?)");
    // The timestamp is UTC in ISO format with milliseconds.
    insert.Bind(1, kind).Bind(2, argument).Bind(3, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)).Run();
}

std::int64_t ConfigGeneration(Db &db)
{
    Statement select(db, "SELECT CAST(value AS INTEGER) FROM meta WHERE name = 'config_generation'");
    // A store without the row reads as generation 0.
    return select.Step() ? select.Int(0) : 0;
}

std::int64_t AdvanceConfigGeneration(Db &db)
{
    // Stores made before the generation existed lack the row.
    db.Exec("INSERT INTO meta(name, value) VALUES ('config_generation', '1') "
            "ON CONFLICT(name) DO UPDATE SET value = CAST(value AS INTEGER) + 1");
    // The upsert starts a missing counter at 1 and otherwise adds 1; the new value is read back
    // and returned.
    return ConfigGeneration(db);
}

QString CommitMarkerFile(const QString &storeFile)
{
    return storeFile + QStringLiteral("-commit");
}

// Best effort: if the marker cannot be opened, the call does nothing and reports nothing. Truncate
// leaves only the newest number, for example "7\n".
void AnnounceCommit(const QString &storeFile, std::int64_t generation)
{
    QFile marker(CommitMarkerFile(storeFile));
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(QByteArray::number(qlonglong(generation)) + '\n');
}

// afterId is exclusive and rows come in ascending id order, so a caller can pass the last id it
// handled. AUTOINCREMENT never reuses ids, so new requests always have higher ids.
std::vector<StoreRequest> ReadRequests(Db &db, std::int64_t afterId)
{
    Statement select(db, "SELECT id, kind, argument FROM requests WHERE id > ? ORDER BY id");
    select.Bind(1, afterId);
    std::vector<StoreRequest> requests;
    while (select.Step())
        requests.push_back({select.Int(0), select.Text(1), select.Text(2)});
    return requests;
}

} // namespace sorvik::rovo
