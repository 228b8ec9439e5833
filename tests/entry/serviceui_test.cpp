// The service object's search-area operations with the module's real
// dialogs and questions, answered by modal pollers, against the reference
// libraries.

#include "entry/serverdialogsapp.h"
#include "referencesorvik.h"
#include "resources/strings.h"
#include "resources/templates/addsearcharea.h"
#include "resources/templates/indexer.h"
#include "serverlibs/opensorvik.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace cv::vek::rovo::testing {
namespace {

using sharedsource::GetControl;

using resources::FormatString;
using resources::LoadString;
using resources::Str;

// Checks a box as the user sees it, then presses one of its buttons.
uitest::ModalPoller::Act Answer(QString caption, QString text, QMessageBox::Icon icon,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton press)
{
    // Returns an action for the modal poller: it checks the box's title, text, icon and offered
    // buttons, then clicks the given button, so a mismatch is reported and the modal loop still
    // ends.
    return [=](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), caption);
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.icon(), icon);
        EXPECT_EQ(box.standardButtons(), buttons);
        // The override cursor is checked from inside the box's own loop, while the question is up.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor while the user decides";
        box.button(press)->click();
    };
}

// Runs the real service object over the reference libraries, with one module application kept
// across the suite's tests; each test's ModalPoller answers the dialogs and boxes the calls open.
class ModuleUi : public ReferenceSorvik
{
protected:
    // The module's own application ends before the process does, as when
    // the module is unloaded; Qt's globals are gone at static destruction.
    static void TearDownTestSuite() { TheApp().ExitInstance(); }

    void SetUp() override
    {
        ReferenceSorvik::SetUp();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The application must exist before any dialog is made, so a null answer stops the test
        // here.
        ASSERT_NE(TheApp().EnsureApplication(), nullptr);
        // The service opens its server only through this callback, so m_opened counts how often a
        // call actually contacted a server.
        m_service = new CServerDialogs(krn::WString(), 0, ModuleServiceUi(), [this](const krn::WString &connection) {
            ++m_opened;
            return serverlibs::OpenSorvik(connection).sorvik;
        });
    }
    void TearDown() override
    {
        // The service is released before the checks, so a window or wait cursor still present
        // after it is gone counts as left behind.
        m_service->Release();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor was left on";
        uitest::ExpectNoWindowsLeft();
        ReferenceSorvik::TearDown();
    }

    // Makes the folder below the test's temporary tree, parents included, and returns its path in
    // the UTF-16 form the service takes.
    std::u16string Folder(const std::string &relative)
    {
        const std::filesystem::path path = m_tree.path() / relative;
        std::filesystem::create_directories(path);
        return path.u16string();
    }

    testsupport::TempDir m_tree;
    CServerDialogs *m_service = nullptr;
};

TEST_F(ModuleUi, AddRunsTheDialogAndMergesTheAreasInside)
{
    const std::u16string data = Folder("data"), a = Folder("data/a"), tmp = Folder("data/a/tmp"), b = Folder("data/b");
    // a and b are areas inside data; tmp lies inside a and is seeded with an empty second field
    // and the flag set.
    Seed({{a, a, u"a"}, {tmp, u"", u"tmp", true}, {b, b, u"b"}});
    const std::string root = Narrow(data);

    uitest::ModalPoller poller;
    // The dialog opens with the given path and its last folder name as the alias; pressing OK
    // starts the add.
    poller.Expect("the dialog", uitest::Is<QDialog>(), [&](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Add Search Area"));
        EXPECT_EQ(GetControl<QLineEdit>(&w, resources::IDC_PATH).text().toStdString(), root);
        EXPECT_EQ(GetControl<QLineEdit>(&w, resources::IDC_ALIAS).text(), QStringLiteral("data"));
        GetControl<QPushButton>(&w, resources::IDOK).click();
    });
    // Because areas already lie inside the new path, an information box follows the dialog before
    // the call returns.
    poller.Expect("the contained areas", uitest::Is<QMessageBox>(), [](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), LoadString(Str::Information));
        EXPECT_EQ(box.text(), LoadString(Str::PathContainsSearchAreas));
        box.button(QMessageBox::Ok)->click();
    });
    krn::WString path(data);
    // AddSearchAreaEx answers 1 once the dialog was accepted and the areas inside were merged.
    EXPECT_EQ(m_service->AddSearchAreaEx(path, 0), 1);
    EXPECT_TRUE(poller.Done());
    // Afterwards data is the only area: a and b are gone, and tmp stays as an indented entry
    // beneath it, its last field now a/tmp.
    EXPECT_EQ(Snapshot(), (Lines{root + " | " + root + " | data", "  " + Narrow(tmp) + " | a/tmp"}));

    // Escape closes the dialog as Cancel; AddSearchArea then returns kModalCancel and the store
    // keeps its two lines.
    poller.Expect("the dialog to cancel", uitest::Is<QDialog>(), [](QWidget &w) { QTest::keyClick(&w, Qt::Key_Escape); });
    path = Folder("other");
    EXPECT_EQ(m_service->AddSearchArea(path, 0), kModalCancel);
    EXPECT_EQ(Snapshot().size(), 2u) << "nothing changes on Cancel";
}

TEST_F(ModuleUi, EditShowsTheAreaInEditMode)
{
    const std::u16string a = Folder("a");
    Seed({{a, a, u"Alpha"}});
    uitest::ModalPoller poller;
    // In edit mode the title changes and the alias field is filled from the stored area; the test
    // renames it before pressing OK.
    poller.Expect("the edit dialog", uitest::Is<QDialog>(), [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Search Area"));
        EXPECT_EQ(GetControl<QLineEdit>(&w, resources::IDC_ALIAS).text(), QStringLiteral("Alpha"));
        GetControl<QLineEdit>(&w, resources::IDC_ALIAS).setText(QStringLiteral("Renamed"));
        GetControl<QPushButton>(&w, resources::IDOK).click();
    });
    krn::WString path(a);
    EXPECT_EQ(m_service->EditSearchArea(path, 0), 1);
    // Only the alias changes; both paths of the area stay as they were.
    EXPECT_EQ(Snapshot(), Lines{Narrow(a) + " | " + Narrow(a) + " | Renamed"});
}

TEST_F(ModuleUi, ExcludeAndRemoveAskFirst)
{
    const std::u16string data = Folder("data");
    Seed({{data, data, u"Data"}});
    const QString cache = QString::fromStdU16String(data) + QStringLiteral("/cache");
    uitest::ModalPoller poller;
    // The question names the folder in its text; Cancel is pressed first, so ExcludeFolder reports
    // kDeclined.
    poller.Expect("exclude, cancelled", uitest::Is<QMessageBox>(),
                  Answer(LoadString(Str::Warning), FormatString(Str::ExcludeFolderQuestion, cache), QMessageBox::Warning,
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel));
    krn::WString path(cache.toStdU16String());
    EXPECT_EQ(m_service->ExcludeFolder(path), CServerDialogs::kDeclined);
    // m_opened staying 0 shows the question is asked before any server is opened.
    EXPECT_EQ(m_opened, 0) << "declining contacts no server";

    poller.Expect("exclude, confirmed", uitest::Is<QMessageBox>(),
                  Answer(LoadString(Str::Warning), FormatString(Str::ExcludeFolderQuestion, cache), QMessageBox::Warning,
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok));
    EXPECT_EQ(m_service->ExcludeFolder(path), CServerDialogs::kDone);
    // No box is expected here: removing an excluded folder is done without a question, and the
    // only later question is the one for the area.
    EXPECT_EQ(m_service->RemoveSearchArea(path), CServerDialogs::kDone) << "an excluded folder goes unasked";

    poller.Expect("remove", uitest::Is<QMessageBox>(),
                  Answer(LoadString(Str::Warning), FormatString(Str::RemoveSearchAreaQuestion, QString::fromStdU16String(data)),
                         QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok));
    path = data;
    EXPECT_EQ(m_service->RemoveSearchArea(path), CServerDialogs::kDone);
    // Done checks that every expected window was seen; with the exclusion and the area both
    // removed, the store is empty.
    EXPECT_TRUE(poller.Done());
    EXPECT_TRUE(Snapshot().empty());
}

TEST_F(ModuleUi, ThePropertiesDialogRunsModallyAndAnswersItsResult)
{
    uitest::ModalPoller poller;
    // Builds an action that clicks the button with the given control id on the dialog.
    const auto press = [](int button) {
        return [button](QWidget &w) { GetControl<QAbstractButton>(&w, button).click(); };
    };
    // The properties dialog is recognised by its formatted title rather than by its type.
    const auto isProperties = [](QWidget &w) {
        return w.windowTitle() == FormatString(Str::ConfigureTitle, LoadString(Str::MySorvik));
    };
    poller.Expect("the properties dialog", isProperties, press(resources::IDCANCEL));
    // The dialog's result is handed back: Cancel gives kModalCancel, OK gives kModalOk.
    EXPECT_EQ(m_service->ShowConfigurationDialog(), kModalCancel);
    poller.Expect("the properties dialog again", isProperties, press(resources::IDOK));
    EXPECT_EQ(m_service->ShowConfigurationDialog(), kModalOk);
    EXPECT_TRUE(poller.Done());
}

// The module in the language its host was told to use: a fresh application
// of its own, made while the environment asks for German.
class ModuleUiInGerman : public ModuleUi
{
protected:
    void SetUp() override
    {
        // Ends the application left from earlier tests, so the base SetUp makes a fresh one while
        // m_language, built as a member before SetUp runs, asks for German.
        TheApp().ExitInstance();
        ModuleUi::SetUp();
    }
    void TearDown() override
    {
        ModuleUi::TearDown();
        // Ends the German application too, so later tests do not inherit it.
        TheApp().ExitInstance();
    }

    testsupport::ScopedEnv m_language{"CORVANE_SERVERDIALOGS_LANGUAGE", "de"};
};

TEST_F(ModuleUiInGerman, PagesAndBoxesSpeakGerman)
{
    uitest::ModalPoller poller;
    poller.Expect("the properties dialog", uitest::Is<QDialog>(), [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Mein Sorvik konfigurieren"));
        EXPECT_EQ(GetControl<QAbstractButton>(&w, resources::IDCANCEL).text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(GetControl<QAbstractButton>(&w, resources::IDHELP).text(), QStringLiteral("&Hilfe"));
        // The pages are found through the dialog's tab bar; five are expected, with the first and
        // fourth checked by name.
        const auto *tabs = w.findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 5);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Suchbereiche"));
        EXPECT_EQ(tabs->tabText(3), QStringLiteral("Indizierung"));
        const auto labels = w.findChildren<QLabel *>();
        // A label from the Indexer page shows that page's own text is translated as well.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == QStringLiteral("&Wiederholung:");
        })) << "the Indexer page";
        GetControl<QAbstractButton>(&w, resources::IDCANCEL).click();
    });
    EXPECT_EQ(m_service->ShowConfigurationDialog(), kModalCancel);

    const QString folder = QString::fromStdU16String(Folder("data"));
    poller.Expect("the question", uitest::Is<QMessageBox>(), [&](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Warnung"));
        // The folder path is appended to the translated question, followed by a question mark.
        EXPECT_EQ(box.text(), QStringLiteral("Wenn Sie einen Ordner aus den Suchbereichen ausschlie\u00dfen, k\u00f6nnen Sie "
                                             "in diesem Ordner nicht mehr nach Daten suchen. M\u00f6chten Sie den Ordner "
                                             "wirklich ausschlie\u00dfen: ") +
                                  folder + u'?');
        // The standard Cancel button's text comes from Qt's translations rather than the module's
        // strings.
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen")) << "Qt's own catalogue";
        box.button(QMessageBox::Cancel)->click();
    });
    krn::WString path(folder.toStdU16String());
    EXPECT_EQ(m_service->ExcludeFolder(path), CServerDialogs::kDeclined);
    EXPECT_TRUE(poller.Done());
}

} // namespace
} // namespace cv::vek::rovo::testing
