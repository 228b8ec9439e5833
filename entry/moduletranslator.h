#pragma once

// The module's user-interface language: the host's (its locale's
// user-interface languages, in order of preference) unless the environment
// variable CORVANE_SERVERDIALOGS_LANGUAGE names others ("de", "de_DE",
// "fr:de"; "en" for English), served by the catalogues embedded in the
// module. English, the language of the string table itself, needs none.
// Qt's own texts in the module's windows (the buttons of message boxes, the
// file dialogs) follow from Qt's catalogue of that language where Qt has one
// installed.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace cv::vek::rovo {

inline constexpr char kLanguageVariable[] = "CORVANE_SERVERDIALOGS_LANGUAGE";

// The languages asked for, most wanted first.
QStringList PreferredLanguages();

// The languages of the embedded catalogues ("de", ...).
QStringList CatalogueLanguages();

// The catalogue language for the first of languages that is English or has a
// catalogue (itself or, for "de_AT", its "de"); empty for English, and
// when none of them has one.
QString ChooseLanguage(const QStringList &languages, const QStringList &catalogues);

class CModuleTranslator final
{
public:
    CModuleTranslator();
    CModuleTranslator(const CModuleTranslator &) = delete;
    CModuleTranslator &operator=(const CModuleTranslator &) = delete;
    ~CModuleTranslator();

    // Installs the catalogue of the preferred language into app, once per
    // application; nothing for English.
    void Install(QCoreApplication &app);
    // Takes the catalogue out of the application it was installed into.
    void Remove();
    // Leaves the catalogue in an application that is left to the end of
    // the process (Qt's globals may be gone before this object).
    void Abandon();

    // The language installed, empty for English.
    const QString &Language() const { return m_language; }

private:
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator; // installed when loaded
    // Null again once that application is gone.
    QPointer<QCoreApplication> m_app;
    QString m_language;
};

} // namespace cv::vek::rovo
