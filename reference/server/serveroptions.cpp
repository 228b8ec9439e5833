/*
 * Turns the server's command line into a ServerOptions value and supplies the usage text.
 * ParseServerOptions walks argv once, hands numbers to ParseField and the version to
 * ParsePackedVersion, converts text values to UTF-16 and reads the secret key through
 * ReadSecretFile. It stops at the first bad argument and leaves a message in error. After the walk
 * it checks that paired options came together. ServerUsage only returns fixed text, so it has to
 * be kept in step with the accepted options and limits by hand.
 */
#include "reference/server/serveroptions.h"

#include "krn/exception/exception.h"
#include "krn/osdep/secretfile.h"
#include "sorvik/packedversion.h"

#include <QString>

#include <charconv>
#include <string_view>
#include <vector>

namespace sorvik::server {

namespace {

// Text options arrive in argv as UTF-8 bytes and are stored as UTF-16 by a round trip through
// QString.
std::u16string Utf16(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

// Returns a whole decimal number from 0 to limit, or nothing. from_chars accepts no sign, space or
// 0x prefix, a value past 32 bits is an error, and leading zeros pass. The end check refuses
// trailing text. With limit 63, "42" gives 42 and "007" gives 7, while "64" gives nothing and so
// does "4x", because end stops at the x.
std::optional<std::uint32_t> ParseField(std::string_view text, std::uint32_t limit)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

// A day is far more than any test or demonstration needs.
constexpr std::uint32_t kMaxApplyDelayMs = 86400000;
// The configuration's own limit of the idle time.
constexpr std::uint32_t kMaxIdleSeconds = 9999;

} // namespace

// Requires exactly three fields, each a plain decimal within its own limit; the packing itself is
// left to PackVersion.
std::optional<std::uint32_t> ParsePackedVersion(std::string_view text)
{
    std::vector<std::string_view> fields;
    // Splits on every dot and keeps empty pieces. "18.0.0" gives 18, 0 and 0. "18.0" gives two
    // fields and "18.0.0." gives four, so both fail the count. "18..0" fails later because
    // ParseField refuses its empty middle field.
    while (true) {
        const auto dot = text.find('.');
        fields.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    if (fields.size() != 3)
        return std::nullopt;
    // The limits are 63, 15 and 15, so "64.0.0" and "18.16.0" are refused before PackVersion sees
    // them.
    const auto major = ParseField(fields[0], 63);
    const auto minor = ParseField(fields[1], 15);
    const auto patch = ParseField(fields[2], 15);
    if (!major || !minor || !patch)
        return std::nullopt;
    return PackVersion(*major, *minor, *patch);
}

// argv[0] is skipped as the program name. Options may come in any order, and a repeated valued
// option keeps its last value. On success error is left untouched; every failure return sets it.
std::optional<ServerOptions> ParseServerOptions(int argc, char **argv, std::string &error)
{
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read it as an option. At the end of argv it sets error and yields nothing.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // Returns at once, so later arguments, even unknown ones, and the pairing checks below are
        // never looked at.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--require-authentication") {
            options.requireAuthentication = true;
            continue;
        }
        if (option == "--skip-mutual-authentication") {
            options.skipMutualAuthentication = true;
            continue;
        }
        // Unknown options are refused before value() runs, so they do not swallow the next
        // argument. Every name listed here takes a value.
        if (option != "--portname" && option != "--version" && option != "--identification" &&
            option != "--secretkey-file" && option != "--keytab" && option != "--principal" && option != "--store" &&
            option != "--client-target" && option != "--apply-delay-ms" && option != "--idle-seconds") {
            error = "unknown option " + std::string(option) + " (see Sorvik --help)";
            return std::nullopt;
        }
        const auto text = value();
        if (!text)
            return std::nullopt;
        if (option == "--portname") {
            options.portName = Utf16(*text);
        } else if (option == "--version") {
            const auto version = ParsePackedVersion(*text);
            if (!version) {
                error = "--version wants MAJOR.MINOR.PATCH, got " + std::string(*text);
                return std::nullopt;
            }
            options.version = *version;
        } else if (option == "--identification") {
            options.identification = Utf16(*text);
        } else if (option == "--secretkey-file") {
            // Failures from ReadSecretFile arrive as cv::krn::exception::Exception, and its what()
            // text becomes the message.
            try {
                options.secretKey = Utf16(cv::krn::osdep::ReadSecretFile(std::string(*text)));
            } catch (const cv::krn::exception::Exception &refused) {
                error = refused.what();
                return std::nullopt;
            }
        } else if (option == "--keytab") {
            options.keytab = std::string(*text);
        } else if (option == "--principal") {
            options.principal = Utf16(*text);
        } else if (option == "--client-target") {
            options.clientTarget = Utf16(*text);
        } else if (option == "--apply-delay-ms") {
            const auto delay = ParseField(*text, kMaxApplyDelayMs);
            if (!delay) {
                error = "--apply-delay-ms wants milliseconds from 0 to " + std::to_string(kMaxApplyDelayMs) + ", got " +
                        std::string(*text);
                return std::nullopt;
            }
            options.applyDelayMs = *delay;
        } else if (option == "--idle-seconds") {
            const auto idle = ParseField(*text, kMaxIdleSeconds);
            if (!idle) {
                error = "--idle-seconds wants seconds from 0 to " + std::to_string(kMaxIdleSeconds) + ", got " +
                        std::string(*text);
                return std::nullopt;
            }
            options.idleSeconds = *idle;
        } else {
            // Only --store is left once the names above have been matched.
            options.store = std::string(*text);
        }
    }
    // An empty value counts as absent. So --identification "" together with a key fails this
    // check, and so does a key file that reads empty when an identification is given.
    if (options.identification.empty() != options.secretKey.empty()) {
        error = "--identification and --secretkey-file go together";
        return std::nullopt;
    }
    if (options.keytab.empty() != options.principal.empty()) {
        error = "--keytab and --principal go together";
        return std::nullopt;
    }
    return options;
}

std::string ServerUsage()
{
    // The limits printed here are typed out rather than taken from kMaxApplyDelayMs and
    // kMaxIdleSeconds, and the stated default has to match ServerOptions::version.
    return "usage: Sorvik [--portname NAME] [--version MAJOR.MINOR.PATCH]\n"
           "              [--identification TEXT --secretkey-file FILE]\n"
           "              [--keytab FILE --principal NAME] [--require-authentication]\n"
           "              [--store DIR] [--apply-delay-ms N] [--idle-seconds N]\n"
           "              [--client-target NAME] [--skip-mutual-authentication]\n"
           "The reference search and indexing server. Without --portname it is the default local\n"
           "server of this user; with it, the server instance NAME (letters matter: P1 is not p1).\n"
           "  --portname NAME          serve the instance NAME and the Sorvik named like it\n"
           "  --version M.m.p          the protocol version to speak (default 18.0.0)\n"
           "  --identification TEXT    clients must identify as TEXT with a proof made with the key\n"
           "  --secretkey-file FILE    read that key from FILE (a file of this user that others cannot\n"
           "                           read, mode 0600), or from standard input with FILE \"-\"\n"
           "  --keytab FILE --principal NAME  Kerberos log-on with the keytab's key\n"
           "  --require-authentication ask for a log-on even without a keytab (SID log-ons only)\n"
           "  --store DIR              the folder of the configuration stores\n"
           "  --apply-delay-ms N       take N ms longer to take up each commit (0 to 86400000)\n"
           "  --idle-seconds N         wait N s (0 to 9999) without changes before indexing, instead\n"
           "                           of the configured idle time\n"
           "  --client-target NAME, --skip-mutual-authentication   for tests of the client\n"
           "It ends cleanly on SIGTERM or SIGINT. Exit status: 0 ended cleanly (or --help), 1 could not\n"
           "serve (the reason is on standard error), 2 a bad command line.\n"
           "Environment: CORVANE_REGISTRY, CORVANE_SORVIK_STORE, CORVANE_RUNTIME_DIR, CORVANE_MUTEX_DIR;\n"
           "CORVANE_QT_DEBUG=1 shows Qt's own warnings. See reference/server/README.md.\n";
}

} // namespace sorvik::server
