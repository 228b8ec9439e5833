/*
 * Checks, normalizes and compares folder paths that may be in Windows or POSIX form, checks the
 * range of each setting, and moves settings and the folder and parselet configuration in and out
 * of the store. Settings live as name and value text rows. ReadSettings parses each named row and
 * reports a missing or unparsable one as StoreCorrupt; it then runs CheckSettings, also with
 * StoreCorrupt. Each Check function takes the status code it reports through Bad, so one check can
 * serve several callers. ReadConfiguration builds the search areas first, so that excluded folders
 * can be attached to them by row id.
 */
#include "reference/rovoapi/config.h"

#include "reference/libsupport/db.h"
#include "reference/libsupport/refobject.h"
#include "reference/rovoapi/failure.h"

#include <QDate>
#include <QRegularExpression>

#include <map>

namespace sorvik::rovo {

namespace status = cv::rovo::status;

namespace {

// A path is in Windows form when it starts with an ASCII letter and a colon, as in "C:x", or holds
// any backslash; "/c:/x" is not.
bool IsWindowsForm(const QString &path)
{
    const bool drive = path.size() >= 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
    return drive || path.contains(u'\\');
}

// A backslash wins over a slash when both occur. A path with neither falls back on its form: "C:"
// gives '\', and "data" gives '/'.
QChar SeparatorOf(const QString &path)
{
    if (path.contains(u'\\'))
        return u'\\';
    if (path.contains(u'/'))
        return u'/';
    return IsWindowsForm(path) ? u'\\' : u'/';
}

// "C:\a" becomes "C:\a\"; "/a/" is returned unchanged.
QString WithSeparator(const QString &path)
{
    const QChar separator = SeparatorOf(path);
    return path.endsWith(separator) ? path : path + separator;
}

// The order here must match the values array in WriteSettings, which pairs the two by index.
const char *const kSettingNames[] = {"idle_time",      "file_timeout",  "change_trigger", "trigger_scope",
                                     "trigger_events", "schedule_kind", "schedule_time",  "browse_timeout",
                                     "query_timeout",  "index_path"};

// toULongLong refuses non-numbers, and anything above 32 bits is refused too, such as
// "4294967296"; the returned value is meaningless when *ok is false.
std::uint32_t ToUnsigned(const QString &text, bool *ok)
{
    const qulonglong value = text.toULongLong(ok);
    if (value > 0xFFFFFFFFull)
        *ok = false;
    return std::uint32_t(value);
}

std::int32_t ToSigned(const QString &text, bool *ok)
{
    return text.toInt(ok);
}

} // namespace

// A path of only white space counts as empty, and any character below 0x20, such as a tab or
// newline, is refused; what names the path in the message.
QString NormalizePath(const QString &path, const char16_t *what, std::int32_t code)
{
    if (path.trimmed().isEmpty())
        Bad(code, QStringLiteral("the %1 is empty").arg(QString::fromUtf16(what)));
    for (QChar c : path) {
        if (c.unicode() < 0x20)
            Bad(code, QStringLiteral("the %1 \"%2\" holds a control character").arg(QString::fromUtf16(what), path));
    }
    return WithoutTrailingSeparators(path);
}

QString WithoutTrailingSeparators(const QString &path)
{
    // At least one character stays, so "/" remains "/"; "C:\data\\" becomes "C:\data", and "C:\"
    // becomes "C:".
    qsizetype length = path.size();
    while (length >= 2 && (path[length - 1] == u'\\' || path[length - 1] == u'/'))
        --length;
    return path.left(length);
}

QString Key(const QString &text)
{
    return text.toCaseFolded();
}

// Both sides get a trailing separator before the prefix test. So "/a/b" is inside "/a", since
// "/a/b/" starts with "/a/", while "/ab" is not, and a path counts as inside itself. Windows-form
// paths compare without regard to case.
bool IsInside(const QString &inner, const QString &outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    return ContainmentKey(inner).startsWith(ContainmentKey(outer));
}

// Only Windows-form paths are case-folded; POSIX paths compare as written.
QString PathKey(const QString &path)
{
    return IsWindowsForm(path) ? Key(path) : path;
}

QString ContainmentKey(const QString &path)
{
    return WithSeparator(PathKey(path));
}

// Walks from the end, innermost folder first: "/a/b/c" gives "/a/b", "/a" and "/", and "C:\x\y"
// gives "C:\x" and "C:". A path without separators gives none.
std::vector<QString> EnclosingFolders(const QString &path)
{
    std::vector<QString> folders;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] != u'/' && path[i] != u'\\')
            continue;
        if (i > 0)
            folders.push_back(path.left(i));
        else
            folders.push_back(path.left(1));
    }
    return folders;
}

void CheckIdleTime(std::uint32_t seconds, std::int32_t code)
{
    // 0 is allowed.
    if (seconds > 9999)
        Bad(code, QStringLiteral("the idle time of %1 s lies outside 0 to 9999 s").arg(seconds));
}

void CheckFileTimeout(std::uint32_t milliseconds, std::int32_t code)
{
    // Both ends are inclusive: 5000 and 9999000 pass, while 4999 does not.
    if (milliseconds < 5000 || milliseconds > 9999000)
        Bad(code, QStringLiteral("the time-out per file of %1 ms lies outside 5000 to 9999000 ms").arg(milliseconds));
}

void CheckChangeTrigger(std::int32_t trigger, std::int32_t code)
{
    if (trigger != 0 && trigger != 1)
        Bad(code, QStringLiteral("the change trigger %1 is neither 0 nor 1").arg(trigger));
}

void CheckTriggerOptions(std::int32_t scope, std::int32_t events, std::int32_t code)
{
    if (scope != 0)
        Bad(code, QStringLiteral("the trigger scope %1 is not 0").arg(scope));
    if (events < 0 || events > 15)
        Bad(code, QStringLiteral("the trigger events %1 lie outside 0 to 15").arg(events));
}

void CheckSchedule(std::int32_t kind, const cv::rovo::CalendarTime &when, std::int32_t code)
{
    // Kind 4 lies inside the range but is refused explicitly.
    if (kind < cv::rovo::kScheduleNever || kind > cv::rovo::kScheduleWeeklyLegacy || kind == 4)
        Bad(code, QStringLiteral("the schedule kind %1 is unknown").arg(kind));
    // QDate::isValid catches days that do not exist, such as February 30; the year range keeps the
    // four digits that FormatTime writes.
    if (when.year < 1900 || when.year > 9999 || !QDate::isValid(when.year, when.month, when.day) || when.hour < 0 ||
        when.hour > 23 || when.minute < 0 || when.minute > 59 || when.second < 0 || when.second > 59)
        Bad(code, QStringLiteral("the schedule time %1 is not a valid date and time").arg(FormatTime(when)));
}

void CheckServiceTimeout(std::uint32_t seconds, std::int32_t code)
{
    // 0 passes as is; otherwise the value must lie within 3 to 9999, so 1 and 2 are refused.
    if (seconds != 0 && (seconds < 3 || seconds > 9999))
        Bad(code, QStringLiteral("the time-out of %1 s is neither 0 nor within 3 to 9999 s").arg(seconds));
}

void CheckSettings(const Settings &settings, std::int32_t code)
{
    CheckIdleTime(settings.idleTime, code);
    CheckFileTimeout(settings.fileTimeout, code);
    CheckChangeTrigger(settings.changeTrigger, code);
    CheckTriggerOptions(settings.triggerScope, settings.triggerEvents, code);
    CheckSchedule(settings.scheduleKind, settings.scheduleTime, code);
    CheckServiceTimeout(settings.browseTimeout, code);
    CheckServiceTimeout(settings.queryTimeout, code);
    // Only the checks matter here; the normalized path is discarded, so ReadSettings keeps
    // index_path as stored.
    NormalizePath(settings.indexPath, u"index path", code);
}

QString FormatTime(const cv::rovo::CalendarTime &when)
{
    // Zero-padded into YYYY-MM-DDTHH:MM:SSZ, the one shape ParseTime accepts; an hour of 7 is
    // written as "07".
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", when.year, when.month, when.day, when.hour, when.minute,
                             when.second);
}

bool ParseTime(const QString &text, cv::rovo::CalendarTime *when)
{
    // Compiled once. Only the shape is checked, so a month of 13 parses; ranges are left to
    // CheckSchedule.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    *when = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
             match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()};
    return true;
}

Settings ReadSettings(Db &db)
{
    // Rows whose names are not asked for are ignored; a missing setting fails only when it is
    // asked for.
    std::map<QString, QString> rows;
    Statement select(db, "SELECT name, value FROM settings");
    while (select.Step())
        rows[select.Text(0)] = select.Text(1);

    // The returned reference points into rows, which outlives every use of it.
    auto value = [&](const char *name) -> const QString & {
        const auto found = rows.find(QString::fromLatin1(name));
        if (found == rows.end())
            Bad(status::StoreCorrupt, QStringLiteral("the store %1 lacks the setting %2").arg(db.File(), name));
        return found->second;
    };
    // One flag is shared by every parse; check reports the setting just read when its parse
    // cleared the flag.
    bool ok = true;
    auto check = [&](const char *name) {
        if (!ok)
            Bad(status::StoreCorrupt,
                QStringLiteral("the store %1 holds a broken value of the setting %2").arg(db.File(), name));
    };
    Settings settings;
    settings.idleTime = ToUnsigned(value("idle_time"), &ok);
    check("idle_time");
    settings.fileTimeout = ToUnsigned(value("file_timeout"), &ok);
    check("file_timeout");
    settings.changeTrigger = ToSigned(value("change_trigger"), &ok);
    check("change_trigger");
    settings.triggerScope = ToSigned(value("trigger_scope"), &ok);
    check("trigger_scope");
    settings.triggerEvents = ToSigned(value("trigger_events"), &ok);
    check("trigger_events");
    settings.scheduleKind = ToSigned(value("schedule_kind"), &ok);
    check("schedule_kind");
    // ParseTime reports through its return value, so ok is assigned rather than passed in.
    ok = ParseTime(value("schedule_time"), &settings.scheduleTime);
    check("schedule_time");
    settings.browseTimeout = ToUnsigned(value("browse_timeout"), &ok);
    check("browse_timeout");
    settings.queryTimeout = ToUnsigned(value("query_timeout"), &ok);
    check("query_timeout");
    settings.indexPath = value("index_path");
    // Parsing proved only the form of each value; this proves the ranges, with StoreCorrupt as the
    // code.
    CheckSettings(settings, status::StoreCorrupt);
    return settings;
}

void WriteSettings(Db &db, const Settings &settings)
{
    const QString values[] = {QString::number(settings.idleTime),      QString::number(settings.fileTimeout),
                              QString::number(settings.changeTrigger), QString::number(settings.triggerScope),
                              QString::number(settings.triggerEvents), QString::number(settings.scheduleKind),
                              FormatTime(settings.scheduleTime),       QString::number(settings.browseTimeout),
                              QString::number(settings.queryTimeout),  settings.indexPath};
    // One statement is prepared and reused for every name; INSERT OR REPLACE replaces a row that
    // conflicts on a uniqueness constraint instead of failing.
    Statement write(db, "INSERT OR REPLACE INTO settings(name, value) VALUES (?, ?)");
    for (std::size_t i = 0; i < std::size(kSettingNames); ++i) {
        write.Bind(1, QString::fromLatin1(kSettingNames[i])).Bind(2, values[i]).Run();
        // Rewinds the statement and clears both bindings before the next name.
        write.Reset();
    }
}

Configuration ReadConfiguration(Db &db)
{
    Configuration configuration;
    // Maps a folder row's id to its area's position in configuration.areas.
    std::map<std::int64_t, std::size_t> areaIndex;
    // Rows without an area_id are search areas, read in stored position order with id breaking
    // ties.
    Statement areas(db, "SELECT id, path, client_path, alias, tag FROM folders WHERE area_id IS NULL "
                        "ORDER BY position, id");
    while (areas.Step()) {
        SearchArea area;
        area.path = areas.Text(1);
        area.clientPath = areas.Text(2);
        area.alias = areas.Text(3);
        area.tag = areas.Text(4);
        areaIndex[areas.Int(0)] = configuration.areas.size();
        configuration.areas.push_back(std::move(area));
    }
    Statement excluded(db, "SELECT area_id, path, client_path, alias, tag FROM folders WHERE area_id IS NOT NULL "
                           "ORDER BY id");
    while (excluded.Step()) {
        // An excluded folder must point at a search-area row. One pointing at a missing row, or at
        // another excluded folder, is not in areaIndex and is reported as StoreCorrupt.
        const auto owner = areaIndex.find(excluded.Int(0));
        if (owner == areaIndex.end())
            Bad(status::StoreCorrupt,
                QStringLiteral("the store %1 holds an excluded folder without its search area").arg(db.File()));
        configuration.areas[owner->second].excluded.push_back(
            {excluded.Text(1), excluded.Text(2), excluded.Text(3), excluded.Text(4)});
    }
    configuration.settings = ReadSettings(db);

    Statement parselets(db, "SELECT name, active FROM parselets ORDER BY name_key");
    while (parselets.Step())
        configuration.parselets.push_back({parselets.Text(0), parselets.Int(1) != 0});

    Statement priorities(db, "SELECT extension, parselet FROM extension_priorities ORDER BY extension, rank");
    while (priorities.Step()) {
        const QString extension = priorities.Text(0);
        // Rows arrive sorted by extension, so a new entry starts whenever the extension changes.
        // Rows (doc, X), (txt, A), (txt, B) give doc with [X] and txt with [A, B], each list in
        // rank order.
        if (configuration.priorities.empty() || configuration.priorities.back().extension != extension)
            configuration.priorities.push_back({extension, {}});
        configuration.priorities.back().parselets.push_back(priorities.Text(1));
    }
    return configuration;
}

} // namespace sorvik::rovo
