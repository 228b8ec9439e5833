// The Optimize Custom Properties dialog of the Sorvik; its wait window
// follows the server after a commit unless --no-wait was given.

#include "host/subcommand.h"

namespace host {

int RunOptimize(SubcommandContext &context)
{
    return ReportResult(context, context.service().ShowOptimizeDialog());
}

} // namespace host
