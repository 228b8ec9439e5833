// The Advanced page with real widgets inside the properties dialog, on the
// reference store behind spies: the time-outs with their defaults and their
// two refusals, the index location with its checks, and the time-outs
// handed to the running server after the commit.

#include "pageonthestore.h"
#include "pages/foldersize.h"
#include "pages/myskadvanceddlg.h"
#include "resources/templates/advanced.h"
#include "support/fakeindexmanager.h"
#include "support/tempdir.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using pagestest::RangeBox;
using pages::CMySKAdvancedDlg;
using resources::FormatString;
using resources::LoadString;
using resources::Str;
using sharedsource::MessageResult;
using testsupport::Lines;
using uitest::BoxLine;
namespace rovo = cv::rovo;

// The Advanced page inside the host dialog over the reference store, whose calls are recorded in
// m_log.
class AdvancedPage : public pagestest::PageOnTheStore<CMySKAdvancedDlg, testsupport::PageHost::Slot::Advanced>
{
protected:
    void SetUp() override
    {
        PageOnTheStore::SetUp();
        // An index of 300 MB (taking no room) where the store keeps it.
        std::filesystem::create_directories(m_index);
        // The file is given a length of 300 MB but no data is written, so the page sees a 300 MB
        // index.
        const std::filesystem::path status = m_index / "status.sqlite";
        std::ofstream{status};
        std::filesystem::resize_file(status, 300 * pages::kMegabyte);
        Store([this](rovo::IConfigurationEditor &editor, std::int32_t *status) {
            // The store's index path is set to the temporary folder holding that file, so the page
            // opens on it.
            editor.SetIndexPath(cv::krn::WString(m_index.u16string()), status);
        });
    }

    CMySKAdvancedDlg &OpenPage()
    {
        CMySKAdvancedDlg &page = PageOnTheStore::OpenPage();
        // Every free-space query is recorded, and its answer is m_free, which a test may change
        // between browses.
        page.SetFreeSpaceQuery([this](const QString &path) {
            m_freeAsked.push_back(path.toStdString());
            return m_free;
        });
        return page;
    }

    // The browse button, with the folder the browser gives (none: cancelled).
    void Browse(std::optional<QString> folder, MessageResult question = MessageResult::Ok)
    {
        // Each browse queues one answer to the move question and one folder for the browser;
        // std::nullopt stands for a cancelled browser.
        m_prompts.answers.push_back(question);
        m_prompts.folders.push_back(std::move(folder));
        Control<QToolButton>(resources::IDC_INDEX_LOCATION_BROWSE).click();
    }
    QString Location() const { return Control<QLineEdit>(resources::IDC_INDEX_LOCATION).text(); }
    // Only these three editor setters are compared, so other recorded store calls do not disturb
    // the checks.
    Lines EditorCalls() const { return m_log->Only({"SetBrowseTimeout", "SetSearchQueryTimeout", "SetIndexPath"}); }

    testsupport::TempDir m_dir;
    std::filesystem::path m_index = m_dir.path() / "index";
    // 1 TiB by default, so a move is refused for lack of room only when a test lowers it.
    std::optional<std::uint64_t> m_free = std::uint64_t(1) << 40;
    std::vector<std::string> m_freeAsked;
};

const std::string kQuestion = BoxLine(LoadString(Str::Warning), LoadString(Str::MoveIndexQuestion), "warning", "ok-cancel");

TEST_F(AdvancedPage, TimeoutsTheServerDoesNotSetShowTheirDefaultsAndUnchangedValuesAreNotWritten)
{
    CMySKAdvancedDlg &page = OpenPage();
    EXPECT_FALSE(page.LoadFailed());
    EXPECT_EQ(Spin(resources::IDC_BROWSE_TIMEOUT).Value(), 5u);
    EXPECT_EQ(Spin(resources::IDC_QUERY_TIMEOUT).Value(), 20u);
    EXPECT_EQ(Location().toStdString(), m_index.string());
    // SavePage returns false when nothing had to be written.
    EXPECT_FALSE(page.SavePage());
    EXPECT_TRUE(EditorCalls().empty());
}

TEST_F(AdvancedPage, EditedValuesAreWrittenAndTheIndexLocationLosesOneTrailingSeparator)
{
    Store([](rovo::IConfigurationEditor &editor, std::int32_t *status) {
        editor.SetBrowseTimeout(8, status);
        // The store now holds a browse time-out of 8, which the spin box shows instead of the
        // default of 5.
        editor.SetSearchQueryTimeout(0, status);
    });
    CMySKAdvancedDlg &page = OpenPage();
    EXPECT_EQ(Spin(resources::IDC_BROWSE_TIMEOUT).Value(), 8u);
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("12"));
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("45"));
    const QString moved = QString::fromStdString((m_dir.path() / "moved").string());
    Browse(moved + u'/');
    // The trailing separator stays in the field until the save.
    EXPECT_EQ(Location(), moved + u'/');
    EXPECT_TRUE(page.SavePage());
    EXPECT_EQ(Location(), moved);
    // The browse time-out is written first, then the index path, then the query time-out.
    EXPECT_EQ(EditorCalls(), (Lines{"SetBrowseTimeout 12", "SetIndexPath " + moved.toStdString(),
                                    "SetSearchQueryTimeout 45"}));
    m_host->Commit();
    std::uint32_t browse = 0, query = 0;
    std::int32_t status = 0;
    // After the commit the store reads back the values the page wrote.
    Open().view->GetTimeouts(&browse, &query, &status);
    EXPECT_EQ(browse, 12u);
    EXPECT_EQ(query, 45u);
}

TEST_F(AdvancedPage, TheSameLocationIsTheSameFolderOnlyInTheSameLetterCase)
{
    CMySKAdvancedDlg &page = OpenPage();
    // The current location with a trailing separator added counts as unchanged, so nothing is
    // written.
    Browse(QString::fromStdString(m_index.string()) + u'/');
    EXPECT_FALSE(page.SavePage()) << "a trailing separator makes no other folder";
    const QString otherCase = QString::fromStdString(m_index.string()).replace(QStringLiteral("/index"), QStringLiteral("/Index"));
    // Only the letter case differs, yet this counts as a new folder and is written.
    Browse(otherCase);
    EXPECT_TRUE(page.SavePage()) << "this platform's /Index is not /index";
    EXPECT_EQ(EditorCalls(), (Lines{"SetIndexPath " + otherCase.toStdString()}));
}

TEST_F(AdvancedPage, ABrowseAndConnectionTimeoutOf2IsRefusedOnLeavingWithOneTextAndOnOkWithTheOther)
{
    OpenPage();
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("2"));
    // A browse time-out of 2 is below the range of 3 to 9999.
    EXPECT_FALSE(ThePage().CanLeavePage());
    // Leaving the page gives the generic EnterIntegerBetween text.
    EXPECT_EQ(m_prompts.Lines(), (Lines{RangeBox(Str::EnterIntegerBetween, "3", "9999")}));
    m_prompts.shown.clear();
    Press(resources::IDOK);
    EXPECT_TRUE(m_host->Frame().isVisible()) << "the dialog stays open";
    // OK gives the TimeoutsBetween text for the same value, and no commit follows.
    EXPECT_EQ(m_prompts.Lines(), (Lines{RangeBox(Str::TimeoutsBetween, "3", "9999")}));
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 0);

    m_prompts.shown.clear();
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("3"));
    // 10000 is one above the maximum.
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("10000"));
    EXPECT_FALSE(ThePage().CanLeavePage());
    Press(resources::IDOK);
    EXPECT_TRUE(m_host->Frame().isVisible());
    EXPECT_EQ(m_prompts.Lines(), (Lines{RangeBox(Str::EnterIntegerBetween, "3", "9999"),
                                        RangeBox(Str::EnterIntegerBetween, "3", "9999")}))
        << "the query time-out has one text for both";
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("9999"));
    EXPECT_TRUE(ThePage().CanLeavePage());
}

TEST_F(AdvancedPage, ABrowseTimeoutTheEditorRefusesIsLeftAndTheRestIsWritten)
{
    OpenPage();
    // The browse setter fails, yet the save goes on and the query time-out is still written.
    m_log->failures["SetBrowseTimeout"] = rovo::status::InvalidArgument;
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("7"));
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("30"));
    EXPECT_TRUE(ThePage().SavePage());
    EXPECT_EQ(EditorCalls(), (Lines{"SetBrowseTimeout 7", "SetSearchQueryTimeout 30"}));
}

TEST_F(AdvancedPage, ChoosingALocationAsksFirstAndTakesAPathOf200CharactersButNot201)
{
    CMySKAdvancedDlg &page = OpenPage();
    // Cancel to the move question ends the browse before any folder is asked for.
    Browse(std::nullopt, MessageResult::Cancel);
    EXPECT_TRUE(m_prompts.browsed.empty()) << "declining the question opens no browser";
    m_prompts.folders.clear();
    Browse(std::nullopt);
    ASSERT_EQ(m_prompts.BrowseLines().size(), 1u);
    // The browser starts at the current index location.
    EXPECT_EQ(m_prompts.BrowseLines()[0],
              LoadString(Str::SelectRepositoryPath).toStdString() + " |  | " + m_index.string());
    EXPECT_EQ(Location().toStdString(), m_index.string()) << "cancelled";

    const QString base = QStringLiteral("/srv/");
    // "/srv/" is 5 characters, so 195 x's make a path of exactly 200; the added "y" makes it 201.
    const QString longest = base + QString(200 - base.size(), u'x');
    Browse(longest + u'y');
    EXPECT_EQ(Location().toStdString(), m_index.string());
    Browse(longest);
    EXPECT_EQ(Location(), longest);
    // Each of the four browses first asks the question, and only the 201-character path draws the
    // length error, which names 200.
    EXPECT_EQ(m_prompts.Lines(),
              (Lines{kQuestion, kQuestion, kQuestion,
                     BoxLine(LoadString(Str::ServerError), FormatString(Str::IndexPathTooLong, QStringLiteral("200")),
                             "error", "ok"),
                     kQuestion}));
    EXPECT_TRUE(page.SavePage());
}

TEST_F(AdvancedPage, AMoveNeedsRoomForTheIndexAndTwentyMegabytesMore)
{
    OpenPage();
    const QString target = QStringLiteral("/mnt/small/index");
    // Index of 300 MB plus 20 MB equals 320 MB; free space must be strictly greater than that, so
    // exactly 320 MB is refused.
    m_free = 320 * pages::kMegabyte;
    Browse(target);
    EXPECT_EQ(Location().toStdString(), m_index.string()) << "exactly the size needed is not more than it";
    EXPECT_EQ(m_prompts.Lines().back(),
              BoxLine(LoadString(Str::ServerError),
                      FormatString(Str::NotEnoughDiskSpace, {QStringLiteral("320.00 MB"), target}), "error", "ok"));
    // Free space is queried for the chosen target folder.
    EXPECT_EQ(m_freeAsked, (std::vector<std::string>{target.toStdString()}));

    m_free = std::nullopt;
    Browse(target);
    EXPECT_EQ(Location().toStdString(), m_index.string()) << "a volume that says nothing is no room";

    // One byte more than is needed passes.
    m_free = 320 * pages::kMegabyte + 1;
    Browse(target);
    EXPECT_EQ(Location(), target);
}

TEST_F(AdvancedPage, AfterTheCommitTheRunningServerGetsTheTimeoutsThatChanged)
{
    // With a running index manager, the commit is followed by the time-outs sent to the server.
    m_log->indexManager = cv::krn::RefPtr<rovo::IIndexManager>::Adopt(testsupport::FakeIndexManager::Create());
    OpenPage();
    Press(resources::IDOK);
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 0) << "nothing changed";
    EXPECT_EQ(m_log->Count("SetServiceTimeout"), 0);

    OpenPage();
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("45"));
    Press(resources::IDOK);
    // Only the query time-out changed; it is sent as 2 with its value in milliseconds: 45 becomes
    // 45000.
    EXPECT_EQ(m_log->Only({"SetServiceTimeout"}), (Lines{"SetServiceTimeout 2 | 45000"}));

    OpenPage();
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("7"));
    Type(Spin(resources::IDC_QUERY_TIMEOUT), QStringLiteral("46"));
    Press(resources::IDOK);
    EXPECT_EQ(m_log->Only({"CommitConfiguration", "SetServiceTimeout"}),
              (Lines{"CommitConfiguration", "SetServiceTimeout 1 | 7000", "SetServiceTimeout 2 | 46000"}));
}

TEST_F(AdvancedPage, WithoutARunningServerTheCommitIsAllThereIs)
{
    // With no running index manager, nothing is sent to a server, but the commit still reaches the
    // store.
    m_log->noIndexManager = true;
    OpenPage();
    Type(Spin(resources::IDC_BROWSE_TIMEOUT), QStringLiteral("7"));
    Press(resources::IDOK);
    EXPECT_EQ(m_log->Count("CommitConfiguration"), 1);
    EXPECT_EQ(m_log->Count("SetServiceTimeout"), 0);
    std::uint32_t browse = 0, query = 0;
    std::int32_t status = 0;
    Open().view->GetTimeouts(&browse, &query, &status);
    EXPECT_EQ(browse, 7u);
}

} // namespace
