// Every text of every dialog template fits its control, in English and in
// each translation, in the font a host passes (the application's).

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
#include "resources/templates/wait.h"
#include "sharedsource/dialogfont.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Each factory builds one dialog template; Clipped walks them all.
constexpr sharedsource::TemplateFactory kTemplates[] = {
    &resources::AddSearchAreaTemplate,  &resources::AdvancedTemplate,     &resources::FileFiltersTemplate,
    &resources::IndexerTemplate,        &resources::IndexMonitoringTemplate, &resources::PluginOverviewTemplate,
    &resources::ResetSorvikTemplate,    &resources::SearchAreasTemplate,  &resources::SorvikPropertiesTemplate,
    &resources::WaitTemplate,           &resources::OptimizeCustomPropsTemplate,
    &resources::OptimizeCustomPropsTabTemplate,
};

QString WithoutMnemonic(QString text)
{
    // Double ampersands are parked as \x01 so removing the single ones leaves them, then they
    // return as one ampersand: "Save && &Close" becomes "Save & Close".
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The width a control's text needs beside what the control draws around it.
int NeededWidth(const QWidget &control)
{
    // Wrapping and empty labels need no width here; a wrapping label's fit is judged by its height
    // in Clipped.
    if (const auto *label = qobject_cast<const QLabel *>(&control))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    // The size hint of check and radio boxes includes the indicator drawn beside the text.
    if (qobject_cast<const QCheckBox *>(&control) || qobject_cast<const QRadioButton *>(&control))
        return control.sizeHint().width();
    if (const auto *button = qobject_cast<const QPushButton *>(&control)) {
        // The button's text is measured without its mnemonic ampersand, plus the style's button
        // margin on each side.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return button->fontMetrics().horizontalAdvance(WithoutMnemonic(button->text())) + 2 * margin;
    }
    // A titled group box needs its title's advance plus a fixed 16 pixels.
    if (const auto *group = qobject_cast<const QGroupBox *>(&control))
        return group->title().isEmpty() ? 0 : group->fontMetrics().horizontalAdvance(group->title()) + 16;
    // Any other widget counts as needing no width, so it is never reported on width.
    return 0;
}

// The controls of every template whose text does not fit, as "template id: text".
QStringList Clipped()
{
    QStringList clipped;
    // The application's font is converted at 96 DPI and put in place of each template's own font
    // before its controls are built.
    const LOGFONTW hostFont = sharedsource::ToLogFont(QApplication::font(), 96);
    for (sharedsource::TemplateFactory make : kTemplates) {
        sharedsource::DialogTemplate dialogTemplate = make();
        sharedsource::SubstituteFont(dialogTemplate, &hostFont, 96);
        QWidget dialog;
        // Controls the callback creates are plain QWidgets without text, so NeededWidth gives them
        // 0.
        sharedsource::BuildFromTemplate(dialog, dialogTemplate,
                                        [&](const sharedsource::ControlTemplate &) { return new QWidget(&dialog); });
        // Only direct children are checked: the controls the template itself places.
        for (const QWidget *control : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const auto *wrapping = qobject_cast<const QLabel *>(control);
            // A wrapping label is too tall when the height it needs at its given width exceeds the
            // height it has.
            const bool tooTall = wrapping && wrapping->wordWrap() && !wrapping->text().isEmpty() &&
                                 wrapping->heightForWidth(control->width()) > control->height();
            if (NeededWidth(*control) > control->width() || tooTall) {
                // A reported control is a label, a button or, since every other type needs width 0
                // and only labels can be too tall, a group box, which the last cast relies on.
                const QString text = wrapping ? wrapping->text()
                                     : qobject_cast<const QAbstractButton *>(control)
                                         ? static_cast<const QAbstractButton *>(control)->text()
                                         : static_cast<const QGroupBox *>(control)->title();
                clipped << QStringLiteral("%1: %2").arg(dialogTemplate.id).arg(text);
            }
        }
    }
    return clipped;
}

class TemplateTexts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The offscreen platform is set before QApplication exists so the test runs without a
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QApplication keeps referring to argc and argv for its whole lifetime.
        static int argc = 1;
        static char name[] = "templatetexts_test";
        static char *argv[] = {name, nullptr};
        s_app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }

    static QApplication *s_app;
};

QApplication *TemplateTexts::s_app = nullptr;

TEST_F(TemplateTexts, FitTheirControlsInEveryLanguage)
{
    // Comparing the joined list with an empty string prints every clipped control when the check
    // fails.
    EXPECT_EQ(Clipped().join(u'\n').toStdString(), "") << "English";
    const QStringList catalogues =
        QDir(QStringLiteral(":/sorvik/translations")).entryList({QStringLiteral("*.qm")}, QDir::Files);
    // Without any catalogue the loop would pass on English alone.
    ASSERT_FALSE(catalogues.isEmpty());
    for (const QString &catalogue : catalogues) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/sorvik/translations/") + catalogue));
        // The templates are built while this catalogue is installed; it is removed before the
        // translator goes out of scope.
        QApplication::installTranslator(&translator);
        EXPECT_EQ(Clipped().join(u'\n').toStdString(), "") << catalogue.toStdString();
        QApplication::removeTranslator(&translator);
    }
}

} // namespace
