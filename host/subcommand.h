#pragma once

// The host program's subcommands: one table (subcommands.cpp), each
// subcommand in a source file of its own.

#include "host/modulehost.h"

#include <QStringList>

#include <functional>
#include <span>

namespace host {

struct Options;

// Exit statuses of the host program.
constexpr int kExitDone = 0;      // done, or confirmed with OK
constexpr int kExitCancelled = 1; // cancelled or declined by the user
constexpr int kExitUsage = 2;     // the command line is wrong
constexpr int kExitFailed = 3;    // failed; the reason is on stderr
constexpr int kExitErrorMode = 4; // the properties dialog showed its error panel; the reason is on stderr

struct SubcommandContext
{
    ModuleHost &module;
    // The service object for --connection, set up with the host's font,
    // help callback and wait flag; created on first use, released by the host.
    std::function<IServerDialogs &()> service;
    QString name;          // the subcommand's
    QStringList arguments; // after the subcommand's name
};

struct Subcommand
{
    const char *name;
    const char *synopsis; // arguments, as the usage text shows them
    const char *summary;  // what it does, for the usage text
    int minArguments;
    int maxArguments;
    int (*run)(SubcommandContext &context);
    // What result 3 means, said of the path ("is not a search area").
    const char *notFound = nullptr;
};

std::span<const Subcommand> Subcommands();
const Subcommand *FindSubcommand(const QString &name);

// Prints "result: N" and turns the operation's result, with what the module
// says of its failure, into an exit status; failures are explained on stderr.
int ReportResult(SubcommandContext &context, std::int32_t result);

// The subcommands, each defined in its own file.
int RunAddArea(SubcommandContext &context);
int RunEditArea(SubcommandContext &context);
int RunExclude(SubcommandContext &context);
int RunRemove(SubcommandContext &context);
int RunProperties(SubcommandContext &context);
int RunReset(SubcommandContext &context);
int RunOptimize(SubcommandContext &context);
// stats needs neither the module nor a service object, nor a display.
int RunStats(const Options &options);

} // namespace host
