#pragma once

// The host program's command line:
//   sorvik-config [--connection TEXT] [--no-wait] [--answers LIST]
//                 [--module FILE] [--language LANG] SUBCOMMAND [ARGUMENTS...]
//   sorvik-config [--module FILE] [--language LANG] [--dpi N] --screenshots DIR
// Options come before the subcommand; what follows it belongs to the
// subcommand.

#include <QString>
#include <QStringList>

#include <optional>

namespace host {

// The resolutions the pictures are rendered at, one per image set.
inline constexpr int kScreenshotDpis[] = {96, 144, 192};

struct Options
{
    QString connection; // empty: the local Sorvik
    bool wait = true;
    std::optional<QStringList> answers;
    QString module;
    QString language; // empty: the user's
    QString screenshots;
    int dpi = 0; // with screenshots: only this resolution; 0: each of kScreenshotDpis
    QString subcommand;
    QStringList arguments;
    bool help = false;
};

// Nothing, with error set, when the command line is not valid.
std::optional<Options> ParseOptions(const QStringList &arguments, QString &error);
// The whole usage text (--help), and its first lines for a usage error.
QString UsageText();
QString ShortUsage();

} // namespace host
