// sorvik-config stats [--portname NAME] [--identification TEXT --secretkey-file FILE] [--wait]
//
// Asks a running server instance for every statistic of the direct store
// access and prints one line each; with --wait it then blocks until the
// instance ends. When it cannot, it says why: the folders it needs, the
// port name, the registry, the log-on, or the server that is not there.

#include "dunemere/directstoreaccess.h"
#include "dunemere/instancenames.h"
#include "dunemere/taggedtext.h"
#include "host/options.h"
#include "host/subcommand.h"
#include "krn/exception/exception.h"
#include "krn/osdep/configpaths.h"
#include "krn/osdep/runtimefolder.h"
#include "krn/osdep/secretfile.h"
#include "krn/utf.h"
#include "log/ilogimp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host {

namespace {

using cv::vek::rovo::dunemere::CDirectStoreAccess;
using cv::vek::rovo::dunemere::IDirectStoreAccess;
using cv::vek::rovo::dunemere::IServerStoppedCallback;

// Caps the per-Parselet buffers in PrintStatistics; when the server reports 5000 Parselets, only
// 4096 names and counts are fetched and printed.
constexpr std::uint32_t kMaxParselets = 4096;

// The stats subcommand's own options, taken from the arguments after "stats"; portName is already
// resolved against --connection, and identification and keyFile are either both empty or both set.
struct StatsOptions
{
    QString portName;
    QString identification;
    QString keyFile;
    bool wait = false;
};

// Every message goes to stderr with the subcommand's prefix, so stdout carries only the statistics
// lines and the started and stopped notices.
void Say(const QString &text)
{
    std::fprintf(stderr, "sorvik-config stats: %s\n", qUtf8Printable(text));
}

// A failure goes to the module's log as well, when the runtime folder it
// lives in can be trusted.
void SayFailure(const QString &text)
{
    Say(text);
    const std::filesystem::path logFile = cv::krn::osdep::ModuleLogPath();
    if (logFile.empty())
        return;
    cv::util::file::log::ILogImp log(cv::krn::ToUtf16(logFile.string()));
    log.Error(__FILE__, __LINE__) << "sorvik-config stats: " << text.toStdU16String();
}

// The instance a connection text names: its PortName, else its Name, else
// the local server. Nothing, with error set, for a text that names none.
std::optional<QString> InstanceOfConnection(const QString &connection, QString &error)
{
    // A blank or whitespace-only connection yields an empty instance name, which means the local
    // server; this counts as success, not as an error.
    if (connection.trimmed().isEmpty())
        return QString();
    const std::u16string held = connection.toStdU16String();
    PLUGIN::TaggedText text(held);
    // PortName is tried before Name, so a text holding both, such as
    // "<Name>a</Name><PortName>b</PortName>", names "b".
    for (const char16_t *tag : {u"PortName", u"Name"}) {
        if (const auto element = text.Find(tag))
            return QString::fromStdU16String(element->content);
    }
    // Reached for a non-blank text with neither tag, for example a bare "myserver".
    error = QStringLiteral("the connection text \"%1\" names no server instance; write it as "
                           "<PortName>NAME</PortName>, or give --portname NAME")
                .arg(connection);
    return std::nullopt;
}

// Every option except --wait takes the next argument as its value, and a repeated option
// overwrites the earlier one. On an error it prints the reason and returns nothing, which RunStats
// turns into kExitUsage.
std::optional<StatsOptions> ParseStatsOptions(const Options &global)
{
    StatsOptions options;
    const QStringList &arguments = global.arguments;
    std::optional<QString> portName;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        // --wait takes no value, so it is handled before the value check.
        if (option == QLatin1String("--wait")) {
            options.wait = true;
            continue;
        }
        QString value;
        const bool known = option == QLatin1String("--portname") || option == QLatin1String("--identification") ||
                           option == QLatin1String("--secretkey-file");
        // Parsing stops at an unknown argument, which includes any positional one, and at a known
        // option with no argument after it. The message depends on which: --secretkey gets the
        // explanation, "stats --portname" gets "--portname needs a value", and anything else gets
        // "is not an option of stats".
        if (!known || i + 1 >= arguments.size()) {
            Say(option == QLatin1String("--secretkey")
                    ? QStringLiteral("--secretkey is gone: a key on the command line can be read by every local "
                                     "user; put it in a file only you may read and give --secretkey-file FILE, or "
                                     "give --secretkey-file - and write it to standard input")
                : known ? option + QStringLiteral(" needs a value")
                        : option + QStringLiteral(" is not an option of stats"));
            return std::nullopt;
        }
        // The pre-increment consumes the value so the loop resumes after it; the value is taken as
        // it is, so "--portname --wait" sets the port name to "--wait".
        value = arguments[++i];
        if (option == QLatin1String("--portname"))
            portName = value;
        else if (option == QLatin1String("--identification"))
            options.identification = value;
        else
            options.keyFile = value;
    }
    // Giving only one of the two is refused, because a log-on needs both the identification and
    // the key.
    if (options.identification.isEmpty() != options.keyFile.isEmpty()) {
        Say(QStringLiteral("--identification and --secretkey-file go together"));
        return std::nullopt;
    }
    QString error;
    // Done even when --portname was given, so a --connection text that names no instance is
    // refused either way.
    const std::optional<QString> fromConnection = InstanceOfConnection(global.connection, error);
    if (!fromConnection) {
        Say(error);
        return std::nullopt;
    }
    // A conflict exists only when both options name something and the names differ: --connection
    // "<PortName>a</PortName>" with --portname b is refused, while --portname a is accepted.
    if (portName && !global.connection.isEmpty() && *portName != *fromConnection) {
        Say(QStringLiteral("--portname \"%1\" and --connection \"%2\" name two server instances")
                .arg(*portName, global.connection));
        return std::nullopt;
    }
    // Without --portname the instance comes from the connection; it may be empty, which means the
    // local server.
    options.portName = portName.value_or(*fromConnection);
    return options;
}

// Wraps the path in double quotes for messages; the path's own characters are passed through
// unchanged.
QString Quoted(const std::filesystem::path &path)
{
    return QLatin1Char('"') + QString::fromStdString(path.string()) + QLatin1Char('"');
}

// Wakes the waiting command when the instance has ended.
class StoppedSignal final : public IServerStoppedCallback
{
public:
    // Only IID_IUnknown is answered: for any other id, *object is set to null and E_NOINTERFACE is
    // returned. On success a reference is added, as COM requires.
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IID_IUnknown ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Lives on the command's stack; the count only keeps the contract.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    // Called from the stop-and-wait thread. The flag is set under the lock before the
    // notification, so a Wait that has not yet started still sees it and does not block.
    void OnServerStopped() override
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        m_changed.notify_all();
    }
    // The predicate form survives spurious wake-ups and returns at once if the instance has
    // already stopped.
    void Wait()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_stopped; });
    }

private:
    // Starts at 1 for the reference held by RunStats itself.
    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
};

// Prints one stdout line, "name: value (request)", where the request names the call the value came
// from, for example "files: 12 (GetElementCount 8)".
void PrintValue(const QString &name, const QString &value, const QString &request)
{
    std::printf("%s: %s (%s)\n", qUtf8Printable(name), qUtf8Printable(value), qUtf8Printable(request));
}

// kFailure is shown as "unknown" instead of as a number, so a failed query cannot be read as a
// count.
QString Number(std::uint32_t value)
{
    return value == IDirectStoreAccess::kFailure ? QStringLiteral("unknown") : QString::number(value);
}

// users is passed in because RunStats has already asked for it to connect and log on.
void PrintStatistics(IDirectStoreAccess &access, std::uint32_t users)
{
    PrintValue(QStringLiteral("users logged on"), Number(users), QStringLiteral("GetUserCount 0"));
    // Each pair's number is passed to GetElementCount unchanged and repeated in the request text.
    const std::pair<std::uint32_t, const char *> levels[] = {{8, "files"}, {16, "channel groups"}, {32, "channels"}};
    for (const auto &[kind, name] : levels)
        PrintValue(QLatin1String(name), Number(access.GetElementCount(kind)),
                   QStringLiteral("GetElementCount %1").arg(kind));
    PrintValue(QStringLiteral("indexing stopped, disk full"),
               access.GetDiskIsFullCrawlStop() ? QStringLiteral("yes") : QStringLiteral("no"),
               QStringLiteral("GetDiskIsFullCrawlStop"));
    PrintValue(QStringLiteral("files timed out"), Number(access.GetFileviewsTimeouted()),
               QStringLiteral("GetFileviewsTimeouted"));

    // Preset to kFailure, so that if the call leaves total untouched, "unknown" is printed and no
    // per-Parselet lines follow.
    std::uint32_t total = IDirectStoreAccess::kFailure;
    // The first call, with capacity 0 and null buffers, asks only for the number of Parselets.
    access.GetFileviewsTimeoutedPerPlugIn(0, nullptr, nullptr, &total);
    PrintValue(QStringLiteral("Parselets with files timed out"), Number(total),
               QStringLiteral("GetFileviewsTimeoutedPerPlugIn"));
    if (total == IDirectStoreAccess::kFailure || total == 0)
        return;
    // For example, a total of 5000 gives a capacity of 4096.
    const std::uint32_t capacity = std::min(total, kMaxParselets);
    std::vector<std::u16string> names(capacity);
    std::vector<std::uint32_t> counts(capacity);
    // The second call fills up to capacity entries and may update total; the loop is bounded by
    // the smaller of the two, so a total that has grown never reads past the buffers.
    access.GetFileviewsTimeoutedPerPlugIn(capacity, names.data(), counts.data(), &total);
    for (std::uint32_t i = 0; i < std::min(total, capacity); ++i) {
        const QString name = QString::fromStdU16String(names[i]);
        PrintValue(QStringLiteral("files timed out for %1").arg(name), QString::number(counts[i]),
                   QStringLiteral("GetFileviewsTimeoutedPerPlugIn %1").arg(name));
    }
}

// The folders stats relies on, refused before anything is tried: a
// runtime folder that cannot be trusted would only make a started server
// fail in silence.
bool FoldersCanBeTrusted(bool needsMutexes)
{
    namespace osdep = cv::krn::osdep;
    // The runtime folder is always checked; the mutex folder is checked only when RunStats passes
    // true, that is, for the local server or with --wait.
    std::vector<std::pair<const char *, std::filesystem::path>> folders = {
        {"the runtime folder", osdep::RuntimeDirectory()}};
    if (needsMutexes)
        folders.emplace_back("the mutex folder", osdep::MutexDirectory());
    for (const auto &[what, folder] : folders) {
        std::error_code missing;
        // A folder that does not exist is skipped, not refused. symlink_status inspects a symbolic
        // link itself rather than its target.
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder, missing)))
            continue;
        // A non-empty reason means refusal; the first refused folder ends the check with a logged
        // failure.
        if (const std::string reason = osdep::TrustedFolderReason(folder); !reason.empty()) {
            SayFailure(
                QStringLiteral("%1 cannot be used: %2").arg(QLatin1String(what), QString::fromStdString(reason)));
            return false;
        }
    }
    return true;
}

// An empty port name means the local server; the result is used in the failure messages.
QString InstanceName(const QString &portName)
{
    return portName.isEmpty() ? QStringLiteral("the local server")
                              : QStringLiteral("the server instance \"%1\"").arg(portName);
}

// The code and the text of the protocol client's message
// "Source(line): ERROR(code): text".
std::pair<int, QString> CodeAndText(const QString &message)
{
    // "c.cpp(12): ERROR(60): connect failed! no socket" gives {60, "connect failed! no socket"}.
    // DotMatchesEverythingOption lets a multi-line text match as a whole, and simplified folds its
    // line breaks into spaces. A message that does not match gives code 0 and the text unchanged.
    static const QRegularExpression format(QStringLiteral("^[^(]*\\(\\d+\\): ERROR\\((\\d+)\\): (.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = format.match(message);
    if (!match.hasMatch())
        return {0, message};
    return {match.captured(1).toInt(), match.captured(2).simplified()};
}

// Returns a suffix beginning with "; " to append to a message; the file counts as missing also
// when exists reports an error.
QString RegistryHint()
{
    const std::filesystem::path registry = cv::krn::osdep::RegistryFilePath();
    std::error_code missing;
    if (!std::filesystem::exists(registry, missing))
        return QStringLiteral("; the registry file %1 does not exist (CORVANE_REGISTRY names another)")
            .arg(Quoted(registry));
    return QStringLiteral("; see the registry file %1").arg(Quoted(registry));
}

// A socket named like portName but for its letters.
QString CaseHint(const QString &portName)
{
    // An empty name means the local server, which has no port name to compare.
    if (portName.isEmpty())
        return {};
    // Each socket under the runtime folder's VEK_INDEX_SERVICE_SERVER is named PORT.sock, and
    // chopped(5) drops ".sock". With portName "Main" and a file "main.sock", the hint names
    // "main". An exact match is skipped, and only the first near match is reported.
    const QDir folder(
        QString::fromStdString((cv::krn::osdep::RuntimeDirectory() / "VEK_INDEX_SERVICE_SERVER").string()));
    for (const QString &entry : folder.entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files)) {
        const QString other = entry.chopped(5);
        if (other != portName && other.compare(portName, Qt::CaseInsensitive) == 0)
            return QStringLiteral("; a server serves \"%1\" (port names differ by their letters' case)").arg(other);
    }
    return {};
}

// Gives 0 when the file is missing or unreadable, so a log created later counts as entirely added.
std::uintmax_t SizeOf(const std::filesystem::path &file)
{
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(file, missing);
    return missing ? 0 : size;
}

// The last line a started server added to its log beyond the first
// sizeBefore bytes. A server that gives up says why a moment after the
// client gave up on it, so its words are awaited for a little while.
QString LastLineAdded(const std::filesystem::path &file, std::uintmax_t sizeBefore)
{
    // Waits at most 3 seconds in total, polling every 50 ms.
    constexpr auto kServerWords = std::chrono::seconds(3);
    const auto deadline = std::chrono::steady_clock::now() + kServerWords;
    for (;;) {
        QFile log(QString::fromStdString(file.string()));
        // The file is reopened on each round so that growth is seen, and the read starts past the
        // content that existed before connecting.
        if (log.open(QIODevice::ReadOnly) && log.seek(qint64(sizeBefore))) {
            const QByteArray added = log.readAll();
            // Text is accepted only once it ends in a newline, so a half-written line is not
            // reported. SkipEmptyParts drops the empty piece after the final newline, so last() is
            // the last complete line.
            if (added.endsWith('\n')) {
                const QStringList lines = QString::fromUtf8(added).split(u'\n', Qt::SkipEmptyParts);
                if (!lines.isEmpty())
                    return lines.last();
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The code and text are matched against the cases in order, and the first case that fits writes
// the one explanation. A server that this command started is reported afterwards as well.
void ExplainFailure(const CDirectStoreAccess &access, const StatsOptions &options, std::uintmax_t logSizeBefore)
{
    const auto [code, text] = CodeAndText(QString::fromStdU16String(access.LastFailure()));
    const QString instance = InstanceName(options.portName);
    // Code 181 with "Permission denied" is a refused log-on; the advice depends on whether an
    // identification was given.
    if (code == 181 && text.contains(QLatin1String("Permission denied"))) {
        SayFailure(QStringLiteral("%1 refused the log-on (%2): %3")
                       .arg(instance, text,
                            options.identification.isEmpty()
                                ? QStringLiteral("it asks for a client identification; give --identification and "
                                                 "--secretkey-file")
                                : QStringLiteral("the identification \"%1\" or its secret key is wrong")
                                      .arg(options.identification)));
    } else if (code == 65 && text.contains(QLatin1String("Unable to load Comm library"))) {
        // section('!', 1) keeps the text after the first '!' and is empty when there is none;
        // "Unable to load Comm library! x.so: not found" gives "x.so: not found".
        SayFailure(QStringLiteral("the comm library cannot be loaded: %1%2")
                       .arg(text.section(u'!', 1).trimmed(), RegistryHint()));
    } else if (code == 65 && text.contains(QLatin1String("not able to start"))) {
        SayFailure(
            QStringLiteral("the local server is not running and cannot be started: %1 cannot be run%2")
                .arg(QString::fromStdU16String(cv::vek::rovo::dunemere::ServerExecutablePath()), RegistryHint()));
    } else if (text.contains(QLatin1String("cannot be a file name")) ||
               text.contains(QLatin1String("socket address"))) {
        SayFailure(QStringLiteral("\"%1\" is not a valid port name: %2")
                       .arg(options.portName, text.section(u'!', 1).trimmed()));
    } else if (text.contains(QLatin1String("refused the local server"))) {
        SayFailure(QStringLiteral("the runtime folder cannot be used: %1").arg(text.section(u'!', 1).trimmed()));
    } else if (code == 65 || code == 60) {
        SayFailure(QStringLiteral("no server answers for %1: %2%3")
                       .arg(instance, text.section(u'!', 1).trimmed(), CaseHint(options.portName)));
    } else {
        // Any other failure is reported with its whole text.
        SayFailure(QStringLiteral("%1 did not answer: %2").arg(instance, text));
    }
    if (access.StartedServer()) {
        const std::filesystem::path log = cv::vek::rovo::dunemere::StartedServerLogPath();
        const QString last = log.empty() ? QString() : LastLineAdded(log, logSizeBefore);
        SayFailure(
            QStringLiteral("the local server was started, but does not serve; its output is in %1%2")
                .arg(log.empty() ? QStringLiteral("nowhere (the runtime folder cannot be trusted)") : Quoted(log),
                     last.isEmpty() ? QString() : QStringLiteral(", its last line: ") + last));
    }
}

// The protocol client's settings: the instance and the identification.
std::u16string SettingsOf(const StatsOptions &options, const std::u16string &key)
{
    // Without an identification only the port name is passed; otherwise the port name, the
    // identification and the key are passed.
    const std::u16string portName = options.portName.toStdU16String();
    return options.identification.isEmpty()
               ? CDirectStoreAccess::SettingsText(portName)
               : CDirectStoreAccess::SettingsText(portName, options.identification.toStdU16String(), key);
}

} // namespace

// Runs in this order: parse, read the key, check the folders, connect through the user count,
// print, and optionally wait. Each failure before printing returns at once with its exit status.
int RunStats(const Options &global)
{
    const auto options = ParseStatsOptions(global);
    // ParseStatsOptions has already said why.
    if (!options)
        return kExitUsage;
    std::u16string key;
    if (!options->keyFile.isEmpty()) {
        try {
            // ReadSecretFile throws when it refuses the file; its message is printed and logged,
            // and stats fails.
            key = cv::krn::ToUtf16(cv::krn::osdep::ReadSecretFile(options->keyFile.toStdString()));
        } catch (const cv::krn::exception::Exception &refused) {
            SayFailure(QString::fromUtf8(refused.what()));
            return kExitFailed;
        }
    }
    // The mutex folder matters when the local server may have to be started or when the instance
    // is awaited.
    if (!FoldersCanBeTrusted(options->portName.isEmpty() || options->wait))
        return kExitFailed;

    // Declared first: the stop-and-wait thread calls it back until access is released.
    StoppedSignal stopped;
    const std::u16string portName = options->portName.toStdU16String();
    // Created with new and ended through Release rather than delete by the unique_ptr below.
    // Because it is declared after stopped, it is destroyed before stopped.
    auto *access = new CDirectStoreAccess(portName, 0, SettingsOf(*options, key));
    const std::unique_ptr<CDirectStoreAccess, void (*)(CDirectStoreAccess *)> release(
        access, [](CDirectStoreAccess *a) { a->Release(); });

    // The user count is asked first: it also connects and logs on.
    const std::uintmax_t logSizeBefore = SizeOf(cv::vek::rovo::dunemere::StartedServerLogPath());
    // The log size is taken before this first call, so LastLineAdded reads only what a server
    // started by the call writes. kFailure here means the connection, the log-on or the query
    // failed.
    const std::uint32_t users = access->GetUserCount(0);
    if (users == IDirectStoreAccess::kFailure) {
        ExplainFailure(*access, *options, logSizeBefore);
        return kExitFailed;
    }
    // The notice goes to stdout before the statistics, so counts of 0 can be read against it.
    if (access->StartedServer())
        std::printf("started the local server; its output goes to %s. It indexes once its idle time (60 s "
                    "unless configured otherwise) has passed without changes: until then the counts are 0.\n",
                    cv::vek::rovo::dunemere::StartedServerLogPath().c_str());
    PrintStatistics(*access, users);
    // Flushed so that the statistics appear before a wait that may last long.
    std::fflush(stdout);

    if (options->wait) {
        // The thread calls stopped.OnServerStopped when the instance ends; Wait has no timeout.
        access->StartStopWaitThread(&stopped);
        stopped.Wait();
        // For the local server the port name is empty, so nothing follows "stopped:".
        std::printf("stopped: %s\n", qUtf8Printable(options->portName));
    }
    // Releasing waits for the stop-and-wait thread, which has ended by now.
    return kExitDone;
}

} // namespace host
