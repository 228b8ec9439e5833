// The Parselets and File Extensions pages end to end: the properties dialog
// on the reference libraries and store, a running reference server indexing
// a folder of files, and its statistics asked through the host program.
// What the user does reaches the store on OK and the server's index after
// its next pass.

#include "configdialog/rovoconfigdlg.h"
#include "entry/errors/statuscall.h"
#include "optimize/filefiltersdlg.h"
#include "pagesdriver.h"
#include "resources/templates/sorvikproperties.h"
#include "scriptedprompts.h"
#include "serverlibs/searchareas.h"
#include "support/indexedfiles.h"
#include "support/polluntil.h"
#include "support/referencestore.h"
#include "support/scopedenv.h"
#include "support/sorvikprocess.h"
#include "uitest.h"

#include "sorvik/wstringqt.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace cv::vek::rovo::configdialog;
namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;
using cv::vek::CallWithStatus;
using testsupport::Lines;
using namespace std::chrono_literals;

// Runs the real properties dialog against a live server that indexes a temporary data folder, and
// checks that choices made on the Parselets and File Extensions pages reach the store when OK is
// pressed and reach the server's SQLite index after its next pass. SetUp writes three files and
// registers their folder with a commit. It then starts the server on the port name P and waits for
// the first indexing. Each test opens the dialog, drives its pages, and polls the index and the
// host program's stats output. kConnection names the same port P that the server is started with,
// so the dialog and OpenConfiguration both reach that server.
constexpr char16_t kConnection[] = u"<PortName>P</PortName>";

// A CSV file whose operator is who, and TextTable files.
std::string Csv(const char *who)
{
    // The comment line carries the operator property that OperatorIs searches for; a header and
    // two data rows follow it.
    return std::string("# operator = ") + who + "\ntime,speed\n0,1\n1,2\n";
}
// Written to both table.txt and notes.asc. On the first indexing CSV reads table.txt and TextTable
// reads notes.asc, as SetUp's first check expects.
const std::string kTable = "operator: Ada\n\ntime speed temp\n0 1 2\n1 2 3\n";

class PropertiesWithServer : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
        // The files exist before the folder is added and before the server starts, so the first
        // pass sees all three.
        std::ofstream(Data("run.csv")) << Csv("Ada");
        std::ofstream(Data("table.txt")) << kTable;
        std::ofstream(Data("notes.asc")) << kTable;
        {
            // The configuration lives only in this block, so it is released before the server
            // process is launched.
            const auto config = OpenConfiguration();
            const WString folder(Data().u16string());
            WString kept;
            CallWithStatus([&](std::int32_t *status) {
                // Adds the data folder as a search area with the display name data; kept receives
                // what the editor hands back.
                config.editor->AddFolder(&kept, folder, folder, WString(u"data"), 1, 0, WString(), status);
            });
            CallWithStatus([&](std::int32_t *status) { config.editor->SetIdleTime(0, status); });
            // Passes only after a commit: a watch would see the files the tests rewrite.
            CallWithStatus([&](std::int32_t *status) { config.editor->SetChangeTrigger(0, status); });
            // Nothing written through the editor reaches the store until this commit, which
            // happens before the server starts.
            serverlibs::Commit(*config.editor);
            // The index database sits in the configuration's index folder; Files reads this path
            // and returns -1 until the server creates it.
            m_index = std::filesystem::path(IndexPath(*config.view)) / "status.sqlite";
        }
        m_server = std::make_unique<testsupport::SorvikProcess>(
            SORVIK_SERVER, std::vector<std::string>{"--portname", "P"}, m_work.file("server.out"));
        // A fatal failure here skips the test body; TearDown still runs and stops the server,
        // because m_server is already set.
        ASSERT_TRUE(m_server->WaitUntilServing("P"));
        // Within polls every 20 ms for up to 30 s. The counts mean two files read by CSV (run.csv
        // and table.txt) and one by TextTable (notes.asc).
        ASSERT_TRUE(Within([&] { return Files("parselet = 'CSV'") == 2 && Files("parselet = 'TextTable'") == 1; }))
            << "the first indexing: run.csv and table.txt by CSV, notes.asc by TextTable";
    }
    void TearDown() override
    {
        // The dialog goes before the server is stopped. The server must then exit with code 0 on
        // SIGTERM, and no window may be left.
        m_dialog.reset();
        if (m_server) {
            EXPECT_EQ(m_server->Stop(SIGTERM), 0);
        }
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // Called with no argument it gives the data folder itself.
    std::filesystem::path Data(const char *file = "") const { return m_work.path() / "data" / file; }
    static serverlibs::SorvikConfiguration OpenConfiguration()
    {
        return serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), WString(kConnection));
    }
    static std::u16string IndexPath(cv::rovo::IConfigurationView &view)
    {
        WString path;
        CallWithStatus([&](std::int32_t *status) { view.GetIndexPath(&path, status); });
        return std::u16string(path.view());
    }
    template <typename Condition>
    static bool Within(Condition condition)
    {
        // True as soon as the condition holds, false if it still fails after 30 s of checks 20 ms
        // apart.
        return testsupport::PollUntil(condition, 30s, 20ms);
    }

    // The index's files that meet the condition.
    std::int64_t Files(const std::string &condition) const
    {
        // The -1 never equals an expected count, so a poll keeps waiting until the index exists.
        if (!std::filesystem::exists(m_index))
            return -1; // the server has not made its index yet
        // Only rows with outcome 0 count. The caller's condition is appended as raw SQL after AND.
        return testsupport::QueryValue(m_index, "SELECT count(*) FROM files WHERE outcome = 0 AND " + condition);
    }
    std::int64_t OperatorIs(const char *file, const char *who) const
    {
        // Matches the file by its path ending, then any element of the JSON properties array whose
        // third item is operator and whose fourth is who. For example, OperatorIs("run.csv", x)
        // yields path LIKE '%/run.csv' AND EXISTS(...).
        return Files("path LIKE '%/" + std::string(file) +
                     "' AND EXISTS (SELECT 1 FROM json_each(properties) p WHERE json_extract(p.value, '$[2]') = "
                     "'operator' AND json_extract(p.value, '$[3]') = '" +
                     who + "')");
    }
    // The files the server counts, as the host program asks it.
    std::string FilesCounted() const
    {
        const std::filesystem::path output = m_work.file("stats.out");
        testsupport::SorvikProcess stats(SORVIK_HOST, {"stats", "--portname", "P"}, output);
        // A non-zero exit or a timeout gives a text that fails the equality checks while showing
        // why.
        if (stats.Wait(30s) != 0)
            return "no answer";
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) {
            // rfind from position 0 is a starts-with test; the first matching line is returned
            // whole.
            if (line.rfind("files: ", 0) == 0)
                return line;
        }
        return "no files line";
    }

    CROVOConfigDlg &OpenDialog()
    {
        // Wait flag 0, so OK opens no wait window.
        m_dialog = std::make_unique<CROVOConfigDlg>(WString(kConnection), 0);
        m_dialog->SetPrompts(m_prompts);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a reference.
        EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
        EXPECT_FALSE(m_dialog->IsErrorMode());
        return *m_dialog;
    }
    configdialogtest::PagesDriver User() const { return configdialogtest::PagesDriver(*m_dialog); }
    void Press(int button) { sharedsource::GetControl<QAbstractButton>(m_dialog.get(), button).click(); }
    static Lines Readers(const char16_t *extension)
    {
        // Each call opens a fresh configuration, so it reads what the store holds after the
        // commit, not the dialog's state.
        return testsupport::ExtensionParselets(*OpenConfiguration().view, extension);
    }
    static std::int32_t Active(const char16_t *parselet)
    {
        return testsupport::ParseletActive(*OpenConfiguration().view, parselet);
    }

    testsupport::TempDir m_work;
    // Members initialise in declaration order, so m_work exists before this creates the data
    // folder and before the environment paths below are built from it; the bool only makes the
    // call run during construction.
    const bool m_dataFolder = std::filesystem::create_directories(m_work.path() / "data");
    // These point the libraries, and the server that SetUp launches, at the reference registry and
    // at run and mutex folders inside the temporary directory.
    testsupport::ScopedEnv m_registry{"CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY};
    testsupport::ScopedEnv m_runtime{"CORVANE_RUNTIME_DIR", (m_work.path() / "run").string()};
    testsupport::ScopedEnv m_mutexes{"CORVANE_MUTEX_DIR", (m_work.path() / "mutex").string()};
    std::filesystem::path m_index;
    std::unique_ptr<testsupport::SorvikProcess> m_server;
    uitest::ScriptedPrompts m_prompts;
    std::unique_ptr<CROVOConfigDlg> m_dialog;
};

TEST_F(PropertiesWithServer, SwitchesPrioritiesAndReindexingReachTheStoreAndTheServerReadsTheMarkedFilesAgain)
{
    // The host program counts the three indexed files before anything is changed.
    EXPECT_EQ(FilesCounted(), "files: 3 (GetElementCount 8)");
    // The operator in run.csv changes without the server seeing a change, so only the reindex mark
    // can make CSV read the file again.
    testsupport::RewriteUnnoticed(Data("run.csv"), Csv("Bea"));

    OpenDialog();
    User().ClickBox("WaveAudio");
    User().MarkForReindex("CSV");
    // After the move, TextTable heads the *.txt priority list, ahead of CSV, as the next check
    // shows.
    User().Move("*.txt", 1, -1);
    EXPECT_EQ(configdialogtest::RowsOf(User().Extensions().PriorityList()), (Lines{"TextTable", "CSV", "Spreadsheet"}));
    // Nothing reaches the store before OK.
    Press(resources::IDOK);

    EXPECT_EQ(Active(u"WaveAudio"), 0);
    EXPECT_EQ(Active(u"CSV"), 1);
    EXPECT_EQ(Readers(u"txt"), (Lines{"TextTable", "CSV", "Spreadsheet"}));
    // Polled, because the server reads the marked files only on a pass after the commit.
    EXPECT_TRUE(Within([&] { return OperatorIs("run.csv", "Bea") == 1; }))
        << "CSV read run.csv again, though it looks unchanged";
    EXPECT_TRUE(Within([&] { return Files("path LIKE '%/table.txt' AND parselet = 'TextTable'") == 1; }))
        << "TextTable reads *.txt first now";
    // notes.asc is not marked and keeps the operator from its first reading.
    EXPECT_EQ(OperatorIs("notes.asc", "Ada"), 1);
    EXPECT_EQ(FilesCounted(), "files: 3 (GetElementCount 8)");
}

TEST_F(PropertiesWithServer, SwitchingOffTheOnlyParseletOfAnExtensionTakesItsFilesOutOfTheStatistics)
{
    OpenDialog();
    // With TextTable switched off, *.asc has no reader left, so it joins the non-indexable list.
    User().ClickBox("TextTable");
    EXPECT_EQ(configdialogtest::RowsOf(User().Extensions().NonIndexableList()),
              (Lines{"*.mat", "*.qjx", "*.asc", "*.prn"}));
    Press(resources::IDOK);
    // Once notes.asc has no reader, its row with outcome 0 disappears from the index.
    EXPECT_TRUE(Within([&] { return Files("path LIKE '%/notes.asc'") == 0; })) << "no reader for *.asc";
    EXPECT_EQ(FilesCounted(), "files: 2 (GetElementCount 8)") << "run.csv and table.txt by CSV";
}

} // namespace
