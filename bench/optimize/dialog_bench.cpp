// The Optimize Custom Properties dialog opened on a reference server that
// has indexed 100,000 custom properties on the file level (100 CSV files of
// 1,000 properties each), as ShowOptimizeDialog opens it, and closed again;
// beside the baseline of reading the same properties and their states
// through the server API library alone, as the dialog's three grids do.

#include "optimize/optimizecustompropsdlg.h"
#include "serverlibs/datastore.h"
#include "serverlibs/opensorvik.h"
#include "serverlibs/propertycalls.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/sorvikcalls.h"
#include "serverlibs/vekexlibrary.h"
#include "support/sorvikprocess.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::WString;

constexpr int kFiles = 100;
constexpr int kPropertiesPerFile = 1000;

// A server of its own with the files indexed; it ends with the program.
struct IndexedServer
{
    IndexedServer()
    {
        // The CSV files go into a "data" subfolder of the temporary directory, and that folder is
        // what becomes the search area below; the environment variables point at other subfolders
        // of the same directory.
        const auto data = dir.path() / "data";
        std::filesystem::create_directories(data);
        for (int file = 0; file < kFiles; ++file) {
            std::ofstream out(data / ("f" + std::to_string(file) + ".csv"));
            for (int property = 0; property < kPropertiesPerFile; ++property)
                out << "# p" << file << "_" << property << " = " << property << "\n";
            // After the header lines, each file carries a two-column table with a single data row.
            out << "time,speed\n0,1\n";
        }
        // Each variable is set to a subfolder of this run's directory named after the variable
        // itself. The overwrite flag 1 replaces any value already in the environment. The
        // variables are set before either library is taken into use.
        for (const char *name : {"CORVANE_SORVIK_STORE", "CORVANE_RUNTIME_DIR", "CORVANE_MUTEX_DIR"})
            ::setenv(name, (dir.path() / name).c_str(), 1);
        // Both libraries are taken into use here and released in reverse order in the destructor.
        serverlibs::Vekex().TakeUse();
        serverlibs::RovoApi().TakeUse();
        {
            // The configuration is opened with an empty connection. The data folder is added under
            // the alias "Data", with the same path as the client path, and committed. The block
            // ends config's lifetime before the server process is started.
            const auto config = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), WString());
            const std::u16string path = QString::fromStdString(data.string()).toStdU16String();
            serverlibs::AddSearchArea(*config.editor, *config.view, path, u"Data", path);
            serverlibs::Commit(*config.editor);
        }
        const auto log = dir.path() / "server.log";
        // The server runs as a child process with "--idle-seconds 0" and writes its log to
        // server.log in the temporary directory.
        server = std::make_unique<testsupport::SorvikProcess>(SORVIK_SERVER,
                                                              std::vector<std::string>{"--idle-seconds", "0"}, log);
        // The log is polled every 50 ms up to 1200 times, about 60 seconds, until it contains
        // "indexed: ". The file is reopened on each try, and a failed open, such as before the log
        // exists, just counts as another wait.
        for (int wait = 0; wait < 1200; ++wait) {
            QFile output(QString::fromStdString(log.string()));
            if (output.open(QIODevice::ReadOnly) && output.readAll().contains("indexed: "))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A throw from this constructor leaves the function-local static in TheServer
        // unconstructed, so a later TheServer call tries again from the start.
        throw std::runtime_error("the server did not index the files in time");
    }
    ~IndexedServer()
    {
        // The process object is destroyed first, while both libraries are still in use.
        server.reset();
        serverlibs::RovoApi().ReleaseUse();
        serverlibs::Vekex().ReleaseUse();
    }

    // dir is declared before server, so it is built first and destroyed last.
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::SorvikProcess> server;
};

IndexedServer &TheServer()
{
    // The server is built at the first call, so it starts only when a benchmark asks for it. It is
    // destroyed after main returns, which is after main's QApplication is gone.
    static IndexedServer server;
    return server;
}

void OptimizeDialog_Open(benchmark::State &state)
{
    // Called before the timed loop, so startup and indexing stay out of the measured time.
    TheServer();
    std::size_t properties = 0;
    for (auto _ : state) {
        cv::vek::rovo::optimize::COptimizeCustomPropsDlg dialog(WString(), 0);
        dialog.CreateModeless(nullptr);
        // Reset each round so the counter reports one dialog's records, not a sum over all rounds.
        properties = 0;
        for (auto level : cv::vek::rovo::optimize::COptimizeCustomPropsDlg::kLevels)
            properties += std::size_t(dialog.Tab(level)->Grid()->Model().RecordCount());
        dialog.close();
    }
    // The counter takes the value from the last round.
    state.counters["properties"] = double(properties);
}

// What the grids ask of the server, without the dialog.
void ServerApiLibrary_ReadProperties(benchmark::State &state)
{
    TheServer();
    std::size_t properties = 0;
    for (auto _ : state) {
        // Each round opens a new connection and index manager, so opening is part of the measured
        // time.
        const auto indexManager = serverlibs::GetIndexManager(*serverlibs::OpenSorvik(WString()).sorvik);
        // One status object answers for all three levels of a round.
        const auto status = serverlibs::GetIndexStatus(*indexManager);
        properties = 0;
        for (const char16_t *key : {u"sorvik_root", u"qdm_channelgroup", u"qdm_channel"}) {
            const WString level(key);
            const auto list = serverlibs::GetLevelProperties(*indexManager, level);
            // The list is fetched before its count and entries are read.
            serverlibs::Fetch(*list);
            const std::uint32_t count = serverlibs::PropertyCount(*list);
            for (std::uint32_t i = 0; i < count; ++i) {
                WString name;
                std::uint32_t occurrences = 0;
                serverlibs::GetProperty(*list, i, name, occurrences);
                // The state is asked property by property, once for every entry of the list.
                benchmark::DoNotOptimize(serverlibs::GetOptimizationState(*status, level, name));
            }
            // ListOptimizedProperties is given a fresh empty container for each level.
            const auto states = serverlibs::StringContainer({});
            benchmark::DoNotOptimize(serverlibs::ListOptimizedProperties(*status, level, *states));
            properties += count;
        }
    }
    state.counters["properties"] = double(properties);
}

// Iterations(3) fixes the round count instead of letting the library choose it.
BENCHMARK(OptimizeDialog_Open)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ServerApiLibrary_ReadProperties)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform must be set before QApplication is constructed, because Qt picks the
    // platform at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::setenv("CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY, 1);
    // The benchmark flags are parsed after QApplication, which takes out of argc and argv the Qt
    // options it recognises.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
