// The reset dialog of the Sorvik: the index, the configuration, or the
// files whose indexing timed out or failed.

#include "host/subcommand.h"

namespace host {

int RunReset(SubcommandContext &context)
{
    return ReportResult(context, context.service().ShowResetDialog());
}

} // namespace host
