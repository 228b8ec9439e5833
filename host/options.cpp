/*
 * Turns the command line into Options and builds the usage texts. ParseOptions reads options while
 * arguments start with '-', a valued option taking the next argument; the first other argument is
 * the subcommand and the rest are its arguments. After the loop it checks combinations: --dpi
 * needs --screenshots, --screenshots takes no subcommand, and otherwise a known subcommand with an
 * allowed argument count is required. ShortUsage and UsageText list the subcommands from
 * Subcommands().
 */
#include "host/options.h"

#include "host/autoanswer.h"
#include "host/subcommand.h"

#include <algorithm>
#include <iterator>

namespace host {

namespace {

// On entry at points at the option; on success it points at the value, so the loop's ++at moves
// past both. A value may itself start with '-': "--language -x" sets the language to "-x". An
// option given last, with nothing after it, fails with for example "--module needs a value".
bool TakeValue(const QStringList &arguments, qsizetype &at, QString &value, QString &error)
{
    if (at + 1 >= arguments.size()) {
        error = arguments[at] + QStringLiteral(" needs a value");
        return false;
    }
    value = arguments[++at];
    return true;
}

bool TakeDpi(const QStringList &arguments, qsizetype &at, int &dpi, QString &error)
{
    QString value;
    if (!TakeValue(arguments, at, value, error))
        return false;
    bool number = false;
    dpi = value.toInt(&number);
    // "144" passes; "150" fails the table lookup and "abc" fails toInt, both with the same
    // message, whose list of dpis is plain text that does not follow kScreenshotDpis by itself.
    if (!number || std::find(std::begin(kScreenshotDpis), std::end(kScreenshotDpis), dpi) == std::end(kScreenshotDpis)) {
        error = QStringLiteral("--dpi takes 96, 144 or 192, not ") + value;
        return false;
    }
    return true;
}

bool CheckSubcommand(const Options &options, QString &error)
{
    // FindSubcommand gives null for an unknown name, so its result is checked before any field is
    // read.
    const Subcommand *subcommand = FindSubcommand(options.subcommand);
    if (!subcommand) {
        error = QStringLiteral("unknown subcommand: ") + options.subcommand;
        return false;
    }
    const auto count = options.arguments.size();
    // Both bounds are inclusive; on failure the error is the subcommand's usage line, its name
    // followed by its synopsis.
    if (count < subcommand->minArguments || count > subcommand->maxArguments) {
        error = QStringLiteral("usage: %1 %2").arg(QLatin1String(subcommand->name), QLatin1String(subcommand->synopsis));
        return false;
    }
    return true;
}

} // namespace

std::optional<Options> ParseOptions(const QStringList &arguments, QString &error)
{
    Options options;
    // Index 0 is the program name.
    qsizetype at = 1;
    // Scanning stops at the first argument without '-', so anything after the subcommand, such as
    // stats' --portname, goes to the subcommand untouched. An option given twice keeps its last
    // value.
    for (; at < arguments.size() && arguments[at].startsWith(u'-'); ++at) {
        const QString &option = arguments[at];
        QString value;
        // Returns at once: later arguments are neither parsed nor checked, so "--help --bogus"
        // shows the help, while "--bogus --help" is a usage error.
        if (option == u"--help" || option == u"-h") {
            options.help = true;
            return options;
        }
        if (option == u"--no-wait") {
            options.wait = false;
        } else if (option == u"--connection") {
            if (!TakeValue(arguments, at, options.connection, error))
                return std::nullopt;
        } else if (option == u"--module") {
            if (!TakeValue(arguments, at, options.module, error))
                return std::nullopt;
        } else if (option == u"--language") {
            if (!TakeValue(arguments, at, options.language, error))
                return std::nullopt;
        } else if (option == u"--screenshots") {
            if (!TakeValue(arguments, at, options.screenshots, error))
                return std::nullopt;
        } else if (option == u"--dpi") {
            if (!TakeDpi(arguments, at, options.dpi, error))
                return std::nullopt;
        } else if (option == u"--answers") {
            if (!TakeValue(arguments, at, value, error))
                return std::nullopt;
            // Empty items are dropped: "ok,,yes," gives ok and yes. An empty value still sets
            // answers, to an empty list, so main runs AutoAnswer in Answers mode and every window
            // is refused.
            options.answers = value.split(u',', Qt::SkipEmptyParts);
            for (const QString &answer : *options.answers) {
                // Each item is checked at once, so one bad word rejects the whole list: "ok,maybe"
                // fails with "not an answer: maybe".
                if (!AutoAnswer::IsAnswer(answer)) {
                    error = QStringLiteral("not an answer: ") + answer;
                    return std::nullopt;
                }
            }
        } else {
            error = QStringLiteral("unknown option: ") + option;
            return std::nullopt;
        }
    }
    if (at < arguments.size()) {
        options.subcommand = arguments[at];
        // mid(at + 1) is empty when the subcommand is the last argument, which passes only when
        // its minimum is zero.
        options.arguments = arguments.mid(at + 1);
    }
    // These checks run after the loop, so they hold whatever the order of the options.
    if (options.dpi != 0 && options.screenshots.isEmpty()) {
        error = QStringLiteral("--dpi goes with --screenshots");
        return std::nullopt;
    }
    // A screenshot run needs neither a subcommand nor its checks, so it returns here.
    if (!options.screenshots.isEmpty()) {
        if (!options.subcommand.isEmpty()) {
            error = QStringLiteral("--screenshots takes no subcommand");
            return std::nullopt;
        }
        return options;
    }
    // Reached also when only options were given, for example "--no-wait" alone.
    if (options.subcommand.isEmpty()) {
        error = QStringLiteral("no subcommand");
        return std::nullopt;
    }
    if (!CheckSubcommand(options, error))
        return std::nullopt;
    return options;
}

QString ShortUsage()
{
    // One line names every subcommand in table order; main prints it after the error of a failed
    // parse.
    QString text = QStringLiteral("usage: sorvik-config [OPTIONS] SUBCOMMAND [ARGUMENTS]\nsubcommands:");
    for (const Subcommand &subcommand : Subcommands())
        text += QStringLiteral(" %1").arg(QLatin1String(subcommand.name));
    return text + QStringLiteral("\nsorvik-config --help tells more.\n");
}

QString UsageText()
{
    // The dpis and exit statuses in this text are typed in by hand and do not follow
    // kScreenshotDpis or the kExit constants by themselves.
    QString text = QStringLiteral(
        "usage: sorvik-config [OPTIONS] SUBCOMMAND [ARGUMENTS]\n"
        "       sorvik-config [--module FILE] [--language LANG] [--dpi N] --screenshots DIR\n"
        "       sorvik-config --help\n"
        "Configures a Sorvik, a search and indexing server, through libServerDialogs.so.\n"
        "Options come before the subcommand; what follows the subcommand belongs to it.\n"
        "\n"
        "Options:\n"
        "  --connection TEXT  the Sorvik: empty (the default) for the local one, else tagged elements\n"
        "                     such as '<Name>Lab</Name><PortName>Lab</PortName>' (Name, PortName, Server,\n"
        "                     SorvikType; the first of each counts; PortName is the server instance)\n"
        "  --no-wait          after a commit, do not wait for the server to take the change up\n"
        "  --answers LIST     for automation: comma-separated answers (ok, cancel, yes, no), given in\n"
        "                     turn to each modal window as it appears; each window is printed as\n"
        "                     \"modal: TITLE | TEXT\" and \"answer: WORD\"; a window left without a\n"
        "                     fitting answer is cancelled (\"answer: none\")\n"
        "  --module FILE      the libServerDialogs.so to load (default: the one built or installed with\n"
        "                     this program)\n"
        "  --language LANG    the language of the dialogs, for example de or de_DE, en for English\n"
        "                     (default: the user's, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG;\n"
        "                     English when the module has no translation for it)\n"
        "  --screenshots DIR  render every dialog and page to PNG files, without a display: at 96 dpi in\n"
        "                     DIR, at 144 and 192 dpi in DIR/144 and DIR/192\n"
        "  --dpi N            with --screenshots: at N dpi only (96, 144 or 192), in DIR\n"
        "  --help             this text\n"
        "\n"
        "Subcommands:\n");
    for (const Subcommand &subcommand : Subcommands()) {
        // Each subcommand gets its name and synopsis on one line and its summary indented on the
        // next.
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(subcommand.name), QLatin1String(subcommand.synopsis),
                         QLatin1String(subcommand.summary));
    }
    // Printed by main for --help, before any display or module is touched.
    text += QStringLiteral(
        "\n"
        "stats:\n"
        "  --portname NAME        the server instance NAME (letters matter: P1 is not p1); without it the\n"
        "                         PortName of --connection, else the local server of this user, which is\n"
        "                         started when it does not run\n"
        "  --identification TEXT  log on as TEXT with a proof made with the secret key, which is read from\n"
        "  --secretkey-file FILE  FILE (this user's alone: chmod 600), or from standard input with FILE -\n"
        "  --wait                 then wait until the instance ends\n"
        "  It prints one line per statistic: its name, its value and the protocol's request:\n"
        "    users logged on: N (GetUserCount 0)           clients logged on to the instance now\n"
        "    files: N (GetElementCount 8)                  files in the index\n"
        "    channel groups: N (GetElementCount 16)        channel groups of the indexed files\n"
        "    channels: N (GetElementCount 32)              channels of the indexed files\n"
        "    indexing stopped, disk full: no (GetDiskIsFullCrawlStop)\n"
        "    files timed out: N (GetFileviewsTimeouted)    files not read within the time-out per file\n"
        "    Parselets with files timed out: N (GetFileviewsTimeoutedPerPlugIn), then one line each\n"
        "  A server indexes only once its idle time (60 s unless configured otherwise) has passed\n"
        "  without changes in its search areas, or at once when asked to (Start Now on the Indexer\n"
        "  tab of properties); until its first indexing the counts are 0.\n"
        "\n"
        "Results and exit statuses:\n"
        "  The dialog subcommands print \"result: N\": 1 done or OK, 2 cancelled or declined,\n"
        "  3 not found (edit-area, remove), -1 the dialog could not be created.\n"
        "  Exit status: 0 done or OK; 1 cancelled or declined by the user; 2 a usage error;\n"
        "  3 failed, with the reason on stderr; 4 the properties or optimize dialog showed its error\n"
        "  panel because the configuration cannot be read or the server does not run, with the reason\n"
        "  on stderr.\n"
        "\n"
        "Without a display (DISPLAY and WAYLAND_DISPLAY unset, or QT_QPA_PLATFORM=offscreen) a window\n"
        "that would appear is cancelled at once unless --answers answers it. --help, usage errors and\n"
        "stats never need a display.\n"
        "\n"
        "A damaged store is never overwritten: move the store file the reason names aside (the next\n"
        "use makes an empty one) and import a configuration exported before (properties, Import...).\n"
        "\n"
        "Environment: CORVANE_REGISTRY, CORVANE_SORVIK_STORE, CORVANE_RUNTIME_DIR, CORVANE_MUTEX_DIR,\n"
        "CORVANE_SERVERDIALOGS_LOG, CORVANE_SERVERDIALOGS_LANGUAGE (what --language sets);\n"
        "CORVANE_QT_DEBUG=1 shows Qt's own warnings. See sorvik-config(1).\n");
    return text;
}

} // namespace host
