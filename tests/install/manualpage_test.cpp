// The manual page of sorvik-config says what its --help says.

#include "installrun.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace installtest;
using namespace hosttest;

// The page as it reads: requests and font changes gone, escapes resolved,
// spaces collapsed.
QString PlainManualPage()
{
    QStringList lines;
    const QRegularExpression request(QStringLiteral("^\\.[A-Za-z]+\\s*"));
    for (QString line : ReadText(SOURCE_DIR "/host/sorvik-config.1").split(u'\n')) {
        if (line.startsWith(QStringLiteral(".\\\"")))
            continue;
        line.remove(request).remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]"))).remove(u'"');
        lines << line.replace(QStringLiteral("\\-"), QStringLiteral("-"))
                     .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    }
    return lines.join(u' ').simplified();
}

bool HasPhrase(const QString &text, const QString &phrase)
{
    const QRegularExpression alone(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(phrase)));
    return alone.match(text).hasMatch();
}

struct HelpText
{
    QStringList options;     // "--connection TEXT", "--no-wait", ... of every section
    QStringList subcommands; // "add-area [PATH]", "properties", ...
    QStringList environment; // "CORVANE_REGISTRY", ...
};

HelpText ParseHelp(const QString &help)
{
    HelpText parsed;
    const QRegularExpression option(QStringLiteral("^  (--[a-z-]+(?: [A-Z]+)?)(?:  |$)"));
    const QRegularExpression subcommand(QStringLiteral("^  ([a-z][a-z-]*(?: .*)?)$"));
    QString section;
    for (const QString &line : help.split(u'\n')) {
        if (!line.startsWith(u' ') && line.endsWith(u':'))
            section = line;
        if (const QRegularExpressionMatch match = option.match(line); match.hasMatch())
            parsed.options << match.captured(1);
        else if (section == u"Subcommands:")
            if (const QRegularExpressionMatch match = subcommand.match(line); match.hasMatch())
                parsed.subcommands << match.captured(1).trimmed();
    }
    QRegularExpressionMatchIterator variables = QRegularExpression(QStringLiteral("CORVANE_[A-Z_]+")).globalMatch(help);
    while (variables.hasNext())
        parsed.environment << variables.next().captured(0);
    return parsed;
}

TEST(ManualPage, NamesEveryOptionSubcommandAndVariableOfTheHelpText)
{
    const HostRun run = RunHost({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0);
    const HelpText help = ParseHelp(run.out);
    ASSERT_GE(help.options.size(), 10) << run.out.toStdString();
    ASSERT_GE(help.subcommands.size(), 6) << run.out.toStdString();
    ASSERT_GE(help.environment.size(), 5) << run.out.toStdString();

    const QString page = PlainManualPage();
    for (const QStringList *phrases : {&help.options, &help.subcommands, &help.environment}) {
        for (const QString &phrase : *phrases)
            EXPECT_TRUE(HasPhrase(page, phrase)) << "the manual page lacks \"" << phrase.toStdString() << '"';
    }
}

TEST(ManualPage, HasNoOptionThatTheProgramLacks)
{
    const QString help = RunHost({QStringLiteral("--help")}).out;
    QRegularExpressionMatchIterator options =
        QRegularExpression(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*")).globalMatch(PlainManualPage());
    int seen = 0;
    while (options.hasNext()) {
        const QString option = options.next().captured(0);
        EXPECT_TRUE(HasPhrase(help, option)) << option.toStdString() << " is not in --help";
        ++seen;
    }
    EXPECT_GT(seen, 10);
}

} // namespace
