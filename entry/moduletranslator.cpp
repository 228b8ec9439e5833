/*
 * Picks the module's user-interface language and installs the matching embedded catalogue, plus
 * Qt's own catalogue of that language, into a Qt application. PreferredLanguages supplies the
 * wanted list, CatalogueLanguages the available one, and ChooseLanguage matches them.
 * CModuleTranslator::Install runs that choice and keeps the language only when its catalogue
 * loaded and installed, which Remove relies on.
 */
#include "entry/moduletranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>

namespace cv::vek::rovo {

namespace {

QString CatalogueFolder()
{
    return QStringLiteral(":/sorvik/translations");
}

QString CataloguePrefix()
{
    return QStringLiteral("serverdialogs_");
}

bool IsEnglish(const QString &language)
{
    return language == u"C" || language == u"POSIX" || language == u"en" || language.startsWith(u"en_");
}

} // namespace

QStringList PreferredLanguages()
{
    const QString asked = qEnvironmentVariable(kLanguageVariable).trimmed();
    if (!asked.isEmpty())
        return asked.split(u':', Qt::SkipEmptyParts);
    return QLocale().uiLanguages();
}

QStringList CatalogueLanguages()
{
    QStringList languages;
    const QString prefix = CataloguePrefix();
    // A file serverdialogs_de.qm yields "de": the 14-character prefix is cut off the front and
    // ".qm" off the end.
    for (const QString &file : QDir(CatalogueFolder()).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files))
        languages << file.mid(prefix.size()).chopped(3);
    return languages;
}

QString ChooseLanguage(const QStringList &languages, const QStringList &catalogues)
{
    for (const QString &asked : languages) {
        // "de-DE.UTF-8@euro" names the language de_DE.
        QString language = asked.trimmed().replace(u'-', u'_');
        // With neither '.' nor '@' present, indexOf gives -1 and left(-1) keeps the whole string;
        // a separator at the start leaves it empty and the entry is skipped.
        language = language.left(language.indexOf(QRegularExpression(QStringLiteral("[.@]"))));
        if (language.isEmpty())
            continue;
        if (IsEnglish(language))
            return {};
        for (;;) {
            for (const QString &catalogue : catalogues) {
                if (catalogue.compare(language, Qt::CaseInsensitive) == 0)
                    return catalogue;
            }
            // Falls back one underscore part at a time: "de_AT" with no match is cut to "de"; with
            // no underscore left, or one at position 0, the next wanted language is tried.
            const qsizetype cut = language.lastIndexOf(u'_');
            if (cut <= 0)
                break;
            language.truncate(cut);
        }
    }
    return {};
}

CModuleTranslator::CModuleTranslator()
    : m_translator(std::make_unique<QTranslator>()), m_qtTranslator(std::make_unique<QTranslator>())
{}

CModuleTranslator::~CModuleTranslator() = default;

void CModuleTranslator::Install(QCoreApplication &app)
{
    if (m_app.data() == &app)
        return;
    Remove();
    m_app = &app;
    m_language = ChooseLanguage(PreferredLanguages(), CatalogueLanguages());
    if (m_language.isEmpty())
        return;
    const QString file = CatalogueFolder() + u'/' + CataloguePrefix() + m_language + QStringLiteral(".qm");
    // On a failed load or install the language is cleared, so Remove takes nothing out and
    // Language reports English.
    if (!m_translator->load(file) || !QCoreApplication::installTranslator(m_translator.get())) {
        m_language.clear();
        return;
    }
    if (m_qtTranslator->load(QStringLiteral("qtbase_") + m_language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
}

void CModuleTranslator::Remove()
{
    if (m_app && !m_language.isEmpty()) {
        QCoreApplication::removeTranslator(m_translator.get());
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
    m_app = nullptr;
    m_language.clear();
}

void CModuleTranslator::Abandon()
{
    if (m_app && !m_language.isEmpty()) {
        (void)m_translator.release();
        (void)m_qtTranslator.release();
    }
}

} // namespace cv::vek::rovo
