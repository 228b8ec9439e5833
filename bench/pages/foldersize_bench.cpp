// Measuring an index folder of 100,000 files in 1,000 folders (as the
// Advanced page does before it moves an index) beside the baseline of a
// bare nftw walk that sums st_size over the same tree, both over a tree
// the kernel's caches hold.

#include "pages/foldersize.h"
#include "support/tempdir.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr std::int64_t kFiles = std::int64_t(kFolders) * kFilesPerFolder;

// Files of a few hundred bytes to a few megabytes, taking no room on the disk.
struct Sample
{
    Sample()
    {
        for (int folder = 0; folder < kFolders; ++folder) {
            const auto path = dir.path() / "index" / ("f" + std::to_string(folder / 100)) / ("g" + std::to_string(folder));
            std::filesystem::create_directories(path);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string name = (path / ("segment" + std::to_string(file))).string();
                const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                const off_t size = off_t(300 + (folder * kFilesPerFolder + file) % 5000 * 997);
                if (fd < 0 || ::ftruncate(fd, size) != 0)
                    std::abort();
                ::close(fd);
                bytes += std::uint64_t(size);
            }
        }
    }

    std::string Index() const { return (dir.path() / "index").string(); }

    testsupport::TempDir dir;
    std::uint64_t bytes = 0;
};

Sample &TheSample()
{
    static Sample sample;
    return sample;
}

std::uint64_t g_sum = 0;

int AddSize(const char *, const struct stat *info, int type, FTW *)
{
    if (type == FTW_F || type == FTW_SL || type == FTW_SLN)
        g_sum += std::uint64_t(info->st_size);
    return 0;
}

void BM_NftwSumOfSizes(benchmark::State &state)
{
    const Sample &sample = TheSample();
    for (auto _ : state) {
        g_sum = 0;
        if (::nftw(sample.Index().c_str(), &AddSize, 64, FTW_PHYS) != 0 || g_sum != sample.bytes)
            state.SkipWithError("nftw did not sum the sample");
        benchmark::DoNotOptimize(g_sum);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_NftwSumOfSizes)->Unit(benchmark::kMillisecond);

void BM_MeasureFolder(benchmark::State &state)
{
    const Sample &sample = TheSample();
    const QString index = QString::fromStdString(sample.Index());
    for (auto _ : state) {
        const pages::StorageSize size = pages::MeasureFolder(index);
        benchmark::DoNotOptimize(size);
        if (std::abs(size.Bytes() - double(sample.bytes)) > 1e-6 * double(sample.bytes))
            state.SkipWithError("the measurement is not the sum of the sizes");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_MeasureFolder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
