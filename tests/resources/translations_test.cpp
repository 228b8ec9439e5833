// The translation catalogues against the string table: every text
// translated, placeholders and mnemonics kept, each dialog's mnemonics still
// unique, and the compiled catalogues embedded in the module.

#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "resources/templates/advanced.h"
#include "resources/templates/filefilters.h"
#include "resources/templates/indexer.h"
#include "resources/templates/indexmonitoring.h"
#include "resources/templates/optimizecustomprops.h"
#include "resources/templates/pluginoverview.h"
#include "resources/templates/resetsorvik.h"
#include "resources/templates/searchareas.h"
#include "resources/templates/sorvikproperties.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using resources::SourceText;
using resources::Str;

// One translation's text together with its type attribute.
struct Translation
{
    QString text;
    QString type; // empty when finished; "unfinished", "vanished", "obsolete"
};

// One catalogue's messages of the module's context, by source text.
std::map<QString, Translation> ReadCatalogue(const QString &path)
{
    // EXPECT, so a file that will not open yields an empty map and each lookup below fails
    // instead.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::map<QString, Translation> messages;
    QXmlStreamReader xml(&file);
    QString context, source;
    // In a .ts file a context's name precedes its messages and a message's source precedes its
    // translation, so the latest context and source read label each translation; other contexts
    // than ServerDialogs are skipped.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation" && context == u"ServerDialogs") {
            // An absent type attribute reads as empty, the mark of a finished translation.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            // A source text met twice keeps the last translation read.
            messages[source] = {xml.readElementText(), type};
        }
    }
    // Checked after the loop, since the reader stops at the first malformed XML.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

QStringList Catalogues()
{
    // The source catalogues, one per language, in the directory the build passes in.
    return QDir(QStringLiteral(SORVIK_TRANSLATIONS_DIR)).entryList({QStringLiteral("serverdialogs_*.ts")}, QDir::Files);
}

// Where the module carries the compiled form of a catalogue.
QString CompiledCatalogue(const QString &name)
{
    // chopped(3) drops ".ts": "serverdialogs_de.ts" becomes
    // ":/sorvik/translations/serverdialogs_de.qm".
    return QStringLiteral(":/sorvik/translations/") + name.chopped(3) + QStringLiteral(".qm");
}

// %1, %2s, %3d ... of a text, sorted.
QStringList Placeholders(const QString &text)
{
    QStringList found;
    // The whole match is kept, letter included, and the list is sorted, so translators may reorder
    // placeholders but not change or repeat them.
    static const QRegularExpression placeholder(QStringLiteral("%\\d[sd]?"));
    for (const QRegularExpressionMatch &m : placeholder.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

std::string Show(const QStringList &list)
{
    // Joined with spaces so a failing comparison prints both lists readably.
    return list.join(u' ').toStdString();
}

// The mnemonic letters of a text ("&&" is a literal ampersand); a letter
// that cannot be typed shows as "&" followed by nothing.
QStringList Mnemonics(const QString &text)
{
    QStringList letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // "&&" is skipped by stepping past its second ampersand, so it yields no letter.
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Letters are lower-cased so "&S" and "&s" count as the same key; an ampersand at the end
        // or before a non-alphanumeric character gives an empty string.
        letters << (i + 1 < text.size() && text[i + 1].isLetterOrNumber() ? text[i + 1].toLower() : QString());
    }
    return letters;
}

TEST(Translations, EveryTextIsTranslatedWithItsPlaceholdersAndMnemonic)
{
    ASSERT_FALSE(Catalogues().isEmpty());
    for (const QString &name : Catalogues()) {
        SCOPED_TRACE(name.toStdString());
        const auto catalogue = ReadCatalogue(QDir(QStringLiteral(SORVIK_TRANSLATIONS_DIR)).filePath(name));
        for (int i = 0; i < int(Str::Count); ++i) {
            const QString source = QString::fromUtf8(SourceText(Str(i)));
            SCOPED_TRACE(source.toStdString());
            const auto found = catalogue.find(source);
            // ASSERT, so the check of this catalogue stops at the first source text it lacks.
            ASSERT_NE(found, catalogue.end())
                << "not in the catalogue: refresh it (cmake --build build/default --target update_translations)";
            const Translation &translation = found->second;
            // Unfinished, vanished and obsolete translations all fail; only finished ones carry no
            // type.
            EXPECT_TRUE(translation.type.isEmpty()) << "the translation is " << translation.type.toStdString();
            EXPECT_FALSE(translation.text.trimmed().isEmpty());
            // Both sides are sorted lists joined into strings, so the same placeholders in a
            // different order match.
            EXPECT_EQ(Show(Placeholders(translation.text)), Show(Placeholders(source))) << translation.text.toStdString();
            const QStringList mnemonics = Mnemonics(translation.text);
            // The translation needs as many mnemonics as its source; which letter it uses is not
            // checked.
            EXPECT_EQ(mnemonics.size(), Mnemonics(source).size()) << translation.text.toStdString();
            // An empty entry is an ampersand with no typable character after it.
            EXPECT_FALSE(mnemonics.contains(QString())) << "a mnemonic on no letter: " << translation.text.toStdString();
        }
    }
}

TEST(Translations, TheCheckCatchesWhatATranslatorMayGetWrong)
{
    // "%1" and "%1d" count as different placeholders.
    EXPECT_NE(Placeholders(QStringLiteral("Zwischen %1 und %2d.")),
              Placeholders(QStringLiteral("Between %1d and %2d.")))
        << "a placeholder's letter counts";
    // A repeated number does not match two distinct ones.
    EXPECT_NE(Placeholders(QStringLiteral("%1s und %1s")), Placeholders(QStringLiteral("%1s and %2s")));
    EXPECT_EQ(Placeholders(QStringLiteral("%2s liegt in %1s")), Placeholders(QStringLiteral("%1s lies in %2s")))
        << "the order may change";
    EXPECT_EQ(Mnemonics(QStringLiteral("Laden && &Speichern")), QStringList{QStringLiteral("s")});
    EXPECT_EQ(Mnemonics(QStringLiteral("Ende &")), QStringList{QString()});
    EXPECT_TRUE(Mnemonics(QStringLiteral("Speichern")).isEmpty());
}

// The mnemonic letters used more than once among texts.
QStringList Clashes(const QStringList &texts)
{
    // Each repeat of a letter is listed again, so s, a, s, s gives s, s; empty entries clash with
    // one another too.
    QStringList seen, clashes;
    for (const QString &text : texts) {
        for (const QString &letter : Mnemonics(text)) {
            if (seen.contains(letter))
                clashes << letter;
            seen << letter;
        }
    }
    return clashes;
}

QStringList Texts(std::initializer_list<sharedsource::TemplateFactory> templates)
{
    QStringList texts;
    for (sharedsource::TemplateFactory make : templates) {
        // The templates are built anew on each call, so a translator installed in between changes
        // the texts collected.
        for (const sharedsource::ControlTemplate &control : make().controls)
            texts << control.text;
    }
    return texts;
}

TEST(Translations, MnemonicsStayUniqueInEachDialog)
{
    // installTranslator needs an application object; argc and argv live in this test's scope, as
    // long as the application.
    int argc = 1;
    char name[] = "translations_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A page's mnemonics share the keyboard with the properties dialog's own.
    const auto inFrame = [](sharedsource::TemplateFactory page) {
        return Texts({&resources::SorvikPropertiesTemplate, page});
    };
    // A lambda, so the same dialogs can be collected once in English and again under each
    // catalogue.
    const auto dialogs = [&] {
        return std::vector<QStringList>{
            Texts({&resources::AddSearchAreaTemplate}),     Texts({&resources::IndexMonitoringTemplate}),
            Texts({&resources::ResetSorvikTemplate}),       inFrame(&resources::SearchAreasTemplate),
            inFrame(&resources::PluginOverviewTemplate),    inFrame(&resources::FileFiltersTemplate),
            inFrame(&resources::IndexerTemplate),           inFrame(&resources::AdvancedTemplate),
            Texts({&resources::OptimizeCustomPropsTemplate, &resources::OptimizeCustomPropsTabTemplate}),
        };
    };
    // Collected before any translator is installed.
    const std::vector<QStringList> english = dialogs();
    for (const QString &name : Catalogues()) {
        SCOPED_TRACE(name.toStdString());
        QTranslator translator;
        ASSERT_TRUE(translator.load(CompiledCatalogue(name)));
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        const std::vector<QStringList> translated = dialogs();
        // Removed right after collecting, so the next catalogue starts from English again.
        QCoreApplication::removeTranslator(&translator);
        for (std::size_t d = 0; d < english.size(); ++d) {
            // Each dialog must change under translation, showing the catalogue reached it.
            EXPECT_NE(translated[d], english[d]) << "dialog " << d << " is translated";
            // Clashes already present in English are tolerated, but a translation may add none;
            // the comparison also follows the order in which clashes occur.
            EXPECT_EQ(Show(Clashes(translated[d])), Show(Clashes(english[d])))
                << "dialog " << d << ": " << translated[d].join(u" | ").toStdString();
        }
    }
}

// Every text translated through the embedded .qm must equal the translation in its .ts source.
TEST(Translations, TheCompiledCataloguesAreEmbeddedWithEveryText)
{
    for (const QString &name : Catalogues()) {
        SCOPED_TRACE(name.toStdString());
        const auto catalogue = ReadCatalogue(QDir(QStringLiteral(SORVIK_TRANSLATIONS_DIR)).filePath(name));
        QTranslator translator;
        ASSERT_TRUE(translator.load(CompiledCatalogue(name)));
        for (int i = 0; i < int(Str::Count); ++i) {
            const QString source = QString::fromUtf8(SourceText(Str(i)));
            const auto found = catalogue.find(source);
            ASSERT_NE(found, catalogue.end());
            // The context passed is ServerDialogs, the one ReadCatalogue keeps.
            EXPECT_EQ(translator.translate("ServerDialogs", SourceText(Str(i))), found->second.text);
        }
    }
}

} // namespace
