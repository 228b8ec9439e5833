/*
 * Tests how the module's Init and Cleanup count nested uses: only the first Init loads the
 * libraries, and only the last Cleanup closes the registered modeless windows, newest first, and
 * releases them. Windows register in the shared open-dialog list through an OpenDialogEntry
 * member. The second test shows a self-deleting hidden window destroyed while the application the
 * module made still exists.
 */
#include "entry/module.h"
#include "entry/serverdialogsapp.h"
#include "serverlibs/testlibraries.h"
#include "sharedsource/basedlg.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv::vek::rovo {
namespace {

using Names = std::vector<std::string>;
using sharedsource::OpenDialogList;

// A modeless window that records its closing; it stays registered until it goes.
class Window final : public INonModalDialog
{
public:
    // m_entry is declared last, so it registers the window only after the name and record are set
    // and, on destruction, unregisters before them.
    Window(sharedsource::OpenDialogList &list, Names &closed, std::string name)
        : m_closed(closed), m_name(std::move(name)), m_entry(*this, list)
    {
    }
    void Close() override { m_closed.push_back(m_name); }

private:
    Names &m_closed;
    std::string m_name;
    sharedsource::OpenDialogEntry m_entry;
};

// Members are built in declaration order, so the library folders, both libraries, the list and the
// app exist before m_module, which is given four of them.
class ModuleLifetimeTest : public ::testing::Test
{
protected:
    // True while the fake libvekex.so from the fake library folder is loaded.
    bool Loaded() { return testsupport::IsLoaded(FAKE_FULL_DIR "/libvekex.so"); }

    testsupport::ScopedLibraryFolders m_folders{FAKE_FULL_DIR, FAKE_FULL_DIR};
    serverlibs::VekexLibrary m_vekex;
    serverlibs::RovoApiLibrary m_rovoApi;
    OpenDialogList m_dialogs;
    CServerDialogsApp m_app;
    ModuleLifetime m_module{m_vekex, m_rovoApi, m_dialogs, m_app};
    Names m_closed;
};

TEST_F(ModuleLifetimeTest, FirstInitLoadsAndLastCleanupClosesWindowsAndReleases)
{
    m_module.Init();
    m_module.Init();
    EXPECT_EQ(m_vekex.UseCount(), 1u) << "only the first Init takes uses";
    EXPECT_EQ(m_rovoApi.UseCount(), 1u);
    // Registered after both Init calls; the first Cleanup must leave them open because one Init is
    // still outstanding.
    Window older(m_dialogs, m_closed, "older"), newer(m_dialogs, m_closed, "newer");
    m_module.Cleanup();
    EXPECT_TRUE(m_closed.empty());
    EXPECT_TRUE(Loaded());
    m_module.Cleanup();
    // Closed newest first: "newer" before "older".
    EXPECT_EQ(m_closed, (Names{"newer", "older"}));
    EXPECT_EQ(m_rovoApi.UseCount(), 0u);
    EXPECT_FALSE(Loaded());
}

// Template 60030, 100 by 40 and marked not visible, so the dialog built from it stays hidden after
// creation.
sharedsource::DialogTemplate HiddenTemplate()
{
    sharedsource::DialogTemplate t;
    t.id = 60030;
    t.size = QSize(100, 40);
    t.visible = false;
    return t;
}

// A modeless window as the wait window is one: hidden until it shows
// itself, registered while it exists, deleting itself when closed.
class HiddenWindow final : public sharedsource::ToBaseDlg<CNSFlexDialog>, public INonModalDialog
{
public:
    HiddenWindow(sharedsource::OpenDialogList &list, bool &applicationAtDeletion)
        : ToBaseDlg({60030, &HiddenTemplate}, nullptr), m_entry(*this, list), m_applicationAtDeletion(applicationAtDeletion)
    {
    }
    ~HiddenWindow() override { m_applicationAtDeletion = QCoreApplication::instance() != nullptr; }
    // done ends the dialog with kResultOk; deleteLater defers the deletion, which the test shows
    // completes within the last Cleanup.
    void Close() override
    {
        done(sharedsource::kResultOk);
        deleteLater();
    }

private:
    sharedsource::OpenDialogEntry m_entry;
    bool &m_applicationAtDeletion;
};

TEST_F(ModuleLifetimeTest, LastCleanupClosesHiddenWindowsAndDeletesThemBeforeTheApplicationItMadeEnds)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    m_module.Init();
    ASSERT_NE(m_app.EnsureApplication(), nullptr);
    bool applicationAtDeletion = false;
    QPointer<HiddenWindow> window = new HiddenWindow(m_dialogs, applicationAtDeletion);
    ASSERT_EQ(window->CreateModeless(nullptr), 1);
    EXPECT_FALSE(window->isVisible()) << "its template is hidden";
    EXPECT_EQ(m_dialogs.Count(), 1u);
    // A second Init, so the Cleanup after it is not the last.
    m_module.Init();
    m_module.Cleanup();
    EXPECT_FALSE(window.isNull()) << "one Init is still open";
    EXPECT_NE(QCoreApplication::instance(), nullptr);

    m_module.Cleanup();
    EXPECT_TRUE(window.isNull()) << "deleted by the last Cleanup";
    EXPECT_TRUE(applicationAtDeletion) << "while the application still existed";
    EXPECT_EQ(m_dialogs.Count(), 0u) << "it left the list on its way";
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(ModuleLifetimeTest, CleanupWithoutInitDoesNothing)
{
    Window open(m_dialogs, m_closed, "open");
    m_module.Cleanup();
    EXPECT_TRUE(m_closed.empty());
    // Cleanup without Init leaves the start count at 0 instead of wrapping below it.
    EXPECT_EQ(m_module.Starts(), 0u) << "the count does not wrap";
    m_module.Init();
    EXPECT_TRUE(Loaded()) << "so the next Init is still the first";
    m_module.Cleanup();
    EXPECT_FALSE(Loaded());
}

} // namespace
} // namespace cv::vek::rovo
