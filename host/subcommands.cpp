/*
 * Holds the subcommand table, which serves for dispatch by name and for the usage text, and turns
 * a dialog operation's result into the program's exit status. ReportResult consults the module's
 * recorded failure before the result itself, so an error panel or an unwritten configuration
 * outweighs any result value. The stats entry has no run function and accepts 0 to 7 arguments,
 * enough for its three valued options and --wait.
 */
#include "host/subcommand.h"

#include <cstdio>

namespace host {

namespace {

// A new subcommand: a source file with its Run function, a line here.
// stats runs without the module (main.cpp), so it has no Run function here.
constexpr Subcommand kSubcommands[] = {
    {"add-area", "[PATH]", "the Add Search Area dialog for PATH; on OK the folder becomes a search area", 0, 1,
     &RunAddArea},
    {"edit-area", "PATH", "the Edit Search Area dialog for the search area PATH", 1, 1, &RunEditArea,
     "is not a search area"},
    {"exclude", "PATH", "asks, then excludes the folder PATH from the search area it lies in", 1, 1, &RunExclude},
    {"remove", "PATH", "asks, then removes the search area PATH; an excluded folder PATH goes unasked", 1, 1,
     &RunRemove, "is neither a search area nor an excluded folder"},
    {"properties", "", "the properties dialog (search areas, Parselets, file extensions, indexer, advanced)", 0, 0,
     &RunProperties},
    {"reset", "", "the reset dialog: throws away the index (and the configuration, or only the files whose indexing "
                  "timed out or failed)", 0, 0, &RunReset},
    {"optimize", "", "the Optimize Custom Properties dialog: which custom properties the server stores optimized", 0, 0,
     &RunOptimize},
    {"stats", "[--portname NAME] [--identification TEXT --secretkey-file FILE] [--wait]",
     "asks a running server instance for its index statistics (no display needed)", 0, 7, nullptr},
};

// Code 0 means there is no code, so the "(error N)" part is left out.
void Explain(const char *what, const QString &text, std::int32_t code)
{
    if (code != 0)
        std::fprintf(stderr, "sorvik-config: %s (error %d): %s\n", what, int(code), qUtf8Printable(text));
    else
        std::fprintf(stderr, "sorvik-config: %s: %s\n", what, qUtf8Printable(text));
}

} // namespace

std::span<const Subcommand> Subcommands()
{
    return kSubcommands;
}

// Exact, case-sensitive linear search; returns null for an unknown name.
const Subcommand *FindSubcommand(const QString &name)
{
    for (const Subcommand &subcommand : kSubcommands) {
        if (name == QLatin1String(subcommand.name))
            return &subcommand;
    }
    return nullptr;
}

int ReportResult(SubcommandContext &context, std::int32_t result)
{
    // The result is printed and flushed before any explanation reaches stderr.
    std::printf("result: %d\n", int(result));
    std::fflush(stdout);
    // Checked before the result, so an error panel or an unwritten configuration decides the
    // status even when the result is 1.
    const ModuleHost::Failure failure = context.module.LastFailure();
    if (failure.kind == kSorvikErrorMode) {
        Explain("the Sorvik configuration cannot be read; the dialog showed its error panel", failure.text,
                failure.code);
        return kExitErrorMode;
    }
    if (failure.kind == kSorvikFailed) {
        Explain("the Sorvik configuration was not written", failure.text, failure.code);
        return kExitFailed;
    }
    switch (result) {
    case 1:
        return kExitDone;
    case 2:
        return kExitCancelled;
    case 3:
        // Result 3 becomes a not-found message only for subcommands with notFound text; for
        // example, "remove /tmp/x" prints "\"/tmp/x\" is neither a search area nor an excluded
        // folder". The others fall through to the generic message.
        if (const Subcommand *subcommand = FindSubcommand(context.name); subcommand && subcommand->notFound) {
            std::fprintf(stderr, "sorvik-config: \"%s\" %s\n", qUtf8Printable(context.arguments.value(0)),
                         subcommand->notFound);
            return kExitFailed;
        }
        break;
    case -1:
        std::fprintf(stderr, "sorvik-config: the dialog could not be created\n");
        return kExitFailed;
    default:
        break;
    }
    // Any other result, such as 0 or 4, is reported as a generic failure.
    std::fprintf(stderr, "sorvik-config: the operation ended with the result %d\n", int(result));
    return kExitFailed;
}

} // namespace host
