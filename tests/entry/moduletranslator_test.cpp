// Which language the module speaks: the first of the user's languages that
// is English or has a catalogue, and the catalogue going in and out.

#include "entry/moduletranslator.h"
#include "resources/strings.h"
#include "support/scopedenv.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace cv::vek::rovo::testing {
namespace {

using resources::LoadString;
using resources::Str;

// Builds a QStringList from Latin-1 literals.
QStringList List(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

TEST(ModuleTranslator, TheFirstLanguageThatCanBeServedWins)
{
    const QStringList german = List({"de"});
    // "de-DE" has no catalogue, so it falls back to its language "de"; encoding and modifier
    // suffixes and upper case are stripped the same way below.
    EXPECT_EQ(ChooseLanguage(List({"de-DE", "de"}), german), QStringLiteral("de"));
    EXPECT_EQ(ChooseLanguage(List({"de_AT.UTF-8"}), german), QStringLiteral("de")) << "a region falls back";
    EXPECT_EQ(ChooseLanguage(List({"de_CH@euro"}), german), QStringLiteral("de"));
    EXPECT_EQ(ChooseLanguage(List({"DE"}), german), QStringLiteral("de"));
    EXPECT_EQ(ChooseLanguage(List({"fr-FR", "fr", "de-DE"}), german), QStringLiteral("de"))
        << "a language without a catalogue is passed over";
    // When the catalogues include the exact region, the region wins over the bare language.
    EXPECT_EQ(ChooseLanguage(List({"de_DE", "de"}), List({"de", "de_DE"})), QStringLiteral("de_DE"));

    // An empty result means English: an English entry ahead of German ends the search, and "C"
    // counts as English.
    EXPECT_EQ(ChooseLanguage(List({"en-US", "de-DE"}), german), QString()) << "English first stays English";
    EXPECT_EQ(ChooseLanguage(List({"en"}), german), QString());
    EXPECT_EQ(ChooseLanguage(List({"C"}), german), QString());
    // With no servable entry, or no entries at all, the result is empty as well.
    EXPECT_EQ(ChooseLanguage(List({"fr"}), german), QString()) << "nothing fits: English";
    EXPECT_EQ(ChooseLanguage({}, german), QString());
    // Empty and "-" entries are skipped rather than ending the search.
    EXPECT_EQ(ChooseLanguage(List({"", "-", "de"}), german), QStringLiteral("de"));
}

TEST(ModuleTranslator, TheEnvironmentOverridesTheUsersLanguages)
{
    // The variable holds colon-separated languages that replace the user's own list.
    const testsupport::ScopedEnv language("CORVANE_SERVERDIALOGS_LANGUAGE", "fr:de");
    EXPECT_EQ(PreferredLanguages(), List({"fr", "de"}));
    EXPECT_TRUE(CatalogueLanguages().contains(QStringLiteral("de")));
}

TEST(ModuleTranslator, InstallsOnceAndComesOutAgain)
{
    int argc = 1;
    char name[] = "moduletranslator_test";
    char *argv[] = {name, nullptr};
    // Installing a translator needs a QCoreApplication.
    QCoreApplication app(argc, argv);
    {
        const testsupport::ScopedEnv language("CORVANE_SERVERDIALOGS_LANGUAGE", "de_DE");
        CModuleTranslator translator;
        translator.Install(app);
        EXPECT_EQ(translator.Language(), QStringLiteral("de"));
        EXPECT_EQ(LoadString(Str::Cancel), QStringLiteral("Abbrechen"));
        EXPECT_EQ(LoadString(Str::SearchAreasTab), QStringLiteral("Suchbereiche"));
        // A second Install adds nothing, so a single Remove brings English back.
        translator.Install(app);
        translator.Remove();
        EXPECT_EQ(LoadString(Str::Cancel), QStringLiteral("Cancel")) << "installed once, removed once";

        translator.Install(app);
        EXPECT_EQ(LoadString(Str::Cancel), QStringLiteral("Abbrechen"));
    }
    // Destroying the translator at the end of the scope takes its texts out too.
    EXPECT_EQ(LoadString(Str::Cancel), QStringLiteral("Cancel")) << "a translator that goes takes its texts along";

    // With "en" no catalogue is chosen and Language is empty.
    const testsupport::ScopedEnv english("CORVANE_SERVERDIALOGS_LANGUAGE", "en");
    CModuleTranslator translator;
    translator.Install(app);
    EXPECT_EQ(translator.Language(), QString());
    EXPECT_EQ(LoadString(Str::Cancel), QStringLiteral("Cancel"));
}

} // namespace
} // namespace cv::vek::rovo::testing
