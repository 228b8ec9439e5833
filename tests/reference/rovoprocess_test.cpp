// Another process reading the store while commits go on sees the old or the
// new configuration, never a mix.

#include "tests/reference/rovofixture.h"

#include "support/helperprocess.h"

#include <string>

namespace {

using namespace reftest;

// The number after "name=" in the reader's report, or -1.
long ReportValue(const std::string &report, const std::string &name)
{
    const std::size_t at = report.find(name + "=");
    return at == std::string::npos ? -1 : std::stol(report.substr(at + name.size() + 1));
}

using StoreProcesses = RovoTest;

TEST_F(StoreProcesses, AReaderSeesWholeCommitsOnly)
{
    constexpr std::uint32_t perGeneration = 60;
    constexpr int generations = 15;
    // It reads until its standard input closes.
    testsupport::HelperProcess reader(ROVO_STORE_READER, {std::to_string(perGeneration)});
    ASSERT_EQ(reader.ReadLine(), "ready");
    ASSERT_EQ(reader.ReadLine(), "seen none");

    // Each commit starts while the reader reads the one before it, so its
    // reads overlap the commits however busy the machine is.
    for (int generation = 1; generation <= generations; ++generation) {
        auto editor = Editor();
        for (std::uint32_t i = 0; generation > 1 && i < perGeneration; ++i) {
            const std::u16string old = U16("/gen/" + std::to_string(generation - 1) + "/" + std::to_string(i));
            OkVoid([&](std::int32_t *status) { editor->RemoveFolder(WString(old), 1, status); });
        }
        for (std::uint32_t i = 0; i < perGeneration; ++i) {
            const std::u16string path = U16("/gen/" + std::to_string(generation) + "/" + std::to_string(i));
            const std::u16string alias = U16("g" + std::to_string(generation) + "-" + std::to_string(i));
            AddArea(editor.get(), path.c_str(), alias.c_str());
        }
        Commit(editor.get());
        ASSERT_TRUE(reader.WaitForLine("seen /gen/" + std::to_string(generation))) << "generation " << generation;
    }

    reader.CloseInput();
    std::string report;
    while (const auto line = reader.ReadLine())
        report = *line;
    EXPECT_EQ(reader.Finish(), 0) << report;
    EXPECT_EQ(ReportValue(report, "torn"), 0) << report;
    EXPECT_EQ(ReportValue(report, "generations"), generations + 1) << report;
    EXPECT_GT(ReportValue(report, "reads"), generations) << report;
    EXPECT_EQ(Areas().size(), perGeneration);
}

} // namespace
