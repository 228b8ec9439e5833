// The custom-properties grid loading 100,000 properties of one level and
// sorting them by each of its columns, beside a bare QTableView over the
// same records, read through the same server objects and sorted with
// std::sort by the same rules. The bare rows compare names in two ways: by
// the module's comparison of the texts, as a plain implementation would,
// and by the prepared collation keys the grid keeps. The server objects
// answer from memory, so the rows show what the grid itself costs.
//
// Names are compared in the user's locale; the program runs in US English
// (in the C locale the collator compares the texts themselves, and keys
// and texts cost the same).

#include "krn/nocase.h"
#include "optimize/optimizecustompropsgrid.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/vekexlibrary.h"
#include "sorvik/wstringqt.h"
#include "support/refcountedfake.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

namespace api = cv::rovo;
namespace optimize = cv::vek::rovo::optimize;
using cv::krn::RefPtr;
using cv::krn::WString;
using Column = optimize::COptimizeCustomPropsModel::Column;

constexpr int kProperties = 100000;
const WString kLevel(u"qdm_channel");

// 100,000 property names in no particular order and of mixed case, 40 %
// of them optimized with every data type.
struct Sample
{
    Sample()
    {
        static const char *const kWords[] = {"Unit", "gain", "Offset", "sensor", "Rate", "comment", "Axis", "limit"};
        std::uint32_t random = 12345;
        for (int i = 0; i < kProperties; ++i) {
            const int number = int((std::int64_t(i) * 7919) % kProperties);
            const QString name =
                QStringLiteral("%1_%2").arg(QLatin1String(kWords[number % 8])).arg(number, 6, 10, QLatin1Char('0'));
            random = random * 1103515245u + 12345u;
            static const std::uint32_t kStates[] = {0, 3, 10, 23, 30};
            const std::uint32_t state = (random >> 16) % 10 < 6 ? api::kNotOptimized : kStates[(random >> 8) % 5];
            names.push_back(cv::krn::FromQString(name));
            occurrences.push_back((random >> 4) % 1000);
            stateOf.emplace(names.back().toU16String(), state);
        }
    }

    std::vector<WString> names;
    std::vector<std::uint32_t> occurrences;
    std::unordered_map<std::u16string, std::uint32_t> stateOf;
};

const Sample &TheSample()
{
    static const Sample sample;
    return sample;
}

class MemoryList final : public testsupport::RefCountedFake<api::ILevelPropertyList>
{
public:
    void Fetch(std::int32_t *) override {}
    std::uint32_t GetCount(std::int32_t *) override { return kProperties; }
    void GetProperty(std::uint32_t index, WString *name, std::uint32_t *occurrences, std::int32_t *) override
    {
        *name = TheSample().names[index];
        *occurrences = TheSample().occurrences[index];
    }
    void StartOccurrenceCount(std::int32_t *) override {}
    bool IsCountingOccurrences(std::int32_t *) override { return false; }
};

class MemoryStatus final : public testsupport::RefCountedFake<api::IIndexStatus>
{
public:
    void GetIndexingProgress(std::uint32_t *done, std::uint32_t *total, api::ProgressTime *, std::int32_t *) override
    {
        *done = *total = 0;
    }
    void GetOptimizationState(const WString &, const WString &property, std::uint32_t *state, std::int32_t *) override
    {
        *state = TheSample().stateOf.at(property.toU16String());
    }
    // Every optimized property is in the index.
    cv::vekex::IStringList *ListOptimizedProperties(const WString &, cv::vekex::IContainer *, std::int32_t *) override
    {
        return nullptr;
    }
};

class MemoryManager final : public testsupport::RefCountedFake<api::IIndexManager>
{
public:
    double GetVersion(std::int32_t *) override { return 18.0; }
    void ResetTimeoutFiles(std::int32_t *) override {}
    void ResetFailedFiles(std::int32_t *) override {}
    void SetServiceTimeout(std::int32_t, std::uint32_t, std::int32_t *) override {}
    void WaitForUpdate(std::int32_t *) override {}
    api::ILevelPropertyList *GetLevelProperties(const WString &, std::int32_t *) override { return new MemoryList; }
    api::IServerContext *GetServerContext(std::int32_t *) override { return nullptr; }
    bool GetServerFlag(std::int32_t *) override { return true; }
    api::IOptimizationEditor *GetOptimizationEditor(std::int32_t *) override { return nullptr; }
    api::IIndexStatus *GetIndexStatus(std::int32_t *) override { return new MemoryStatus; }
};

struct Server
{
    RefPtr<api::IIndexManager> indexManager = RefPtr<api::IIndexManager>::Adopt(new MemoryManager);
    RefPtr<api::IIndexStatus> indexStatus = RefPtr<api::IIndexStatus>::Adopt(new MemoryStatus);
};

// The bare table: a record per row, three columns of text.
struct BareRecord
{
    cv::krn::NoCaseKey name;
    std::uint32_t occurrences;
    std::uint32_t state;
};

class BareModel final : public QAbstractTableModel
{
public:
    void Reset(std::vector<BareRecord> records)
    {
        beginResetModel();
        m_rows = std::move(records);
        endResetModel();
    }
    template <typename Less>
    void Sort(Less less)
    {
        emit layoutAboutToBeChanged();
        std::sort(m_rows.begin(), m_rows.end(), less);
        emit layoutChanged();
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const BareRecord &row = m_rows[std::size_t(index.row())];
        switch (index.column()) {
        case 0:
            return row.name.Text();
        case 1:
            return row.state == api::kNotOptimized ? QStringLiteral("Not optimized") : QStringLiteral("Optimized");
        default:
            return QString::number(row.state);
        }
    }

private:
    std::vector<BareRecord> m_rows;
};

// The same rules as the grid's, on names compared as texts or by their keys.
struct ByText
{
    static int Compare(const BareRecord &a, const BareRecord &b)
    {
        return cv::krn::CompareNoCase(a.name.Text(), b.name.Text());
    }
};
struct ByKey
{
    static int Compare(const BareRecord &a, const BareRecord &b) { return a.name.Compare(b.name); }
};

template <typename Names>
auto NameOrder(bool reverse)
{
    return [reverse](const BareRecord &a, const BareRecord &b) {
        const int order = Names::Compare(a, b);
        return reverse ? order > 0 : order < 0;
    };
}

template <typename Names>
auto OptimizationOrder(bool reverse)
{
    return [reverse](const BareRecord &a, const BareRecord &b) {
        const bool aFirst = (a.state != api::kNotOptimized) != reverse;
        const bool bFirst = (b.state != api::kNotOptimized) != reverse;
        return aFirst != bFirst ? aFirst : Names::Compare(a, b) < 0;
    };
}

auto DataTypeOrder(bool reverse)
{
    return [reverse](const BareRecord &a, const BareRecord &b) {
        const int rankA = optimize::DataTypeRank(a.state);
        const int rankB = optimize::DataTypeRank(b.state);
        return reverse ? rankA < rankB : rankA > rankB;
    };
}

// The bare table filled as the grid is: the list read, each state asked, sorted by optimization.
template <typename Names>
void BareLoad(const Server &server, BareModel &model)
{
    std::vector<BareRecord> records;
    RefPtr<api::ILevelPropertyList> list =
        RefPtr<api::ILevelPropertyList>::Adopt(server.indexManager->GetLevelProperties(kLevel, nullptr));
    std::int32_t status = 0;
    list->Fetch(&status);
    const std::uint32_t count = list->GetCount(&status);
    records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        WString name;
        std::uint32_t occurrences = 0;
        std::uint32_t state = 0;
        list->GetProperty(i, &name, &occurrences, &status);
        server.indexStatus->GetOptimizationState(kLevel, name, &state, &status);
        records.push_back({cv::krn::NoCaseKey(cv::krn::ToQString(name)), occurrences, state});
    }
    std::sort(records.begin(), records.end(), OptimizationOrder<Names>(false));
    model.Reset(std::move(records));
}

void Grid_Load(benchmark::State &state)
{
    const Server server;
    for (auto _ : state) {
        optimize::COptimizeCustomPropsGrid grid(server.indexManager, server.indexStatus, kLevel);
        benchmark::DoNotOptimize(grid.Model().RecordCount());
    }
}

template <typename Names>
void Bare_Load(benchmark::State &state)
{
    const Server server;
    for (auto _ : state) {
        BareModel model;
        QTableView view;
        view.setModel(&model);
        BareLoad<Names>(server, model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// Each round turns the order round, as a second click on the header does.
void Grid_Sort(benchmark::State &state)
{
    const Server server;
    optimize::COptimizeCustomPropsGrid grid(server.indexManager, server.indexStatus, kLevel);
    const int column = int(state.range(0));
    for (auto _ : state)
        grid.OnSortButton(column);
}

template <typename Names>
void Bare_Sort(benchmark::State &state)
{
    const Server server;
    BareModel model;
    QTableView view;
    view.setModel(&model);
    BareLoad<Names>(server, model);
    const int column = int(state.range(0));
    bool reverse = false;
    for (auto _ : state) {
        if (column == Column::PropertyColumn)
            model.Sort(NameOrder<Names>(reverse));
        else if (column == Column::OptimizationColumn)
            model.Sort(OptimizationOrder<Names>(reverse));
        else
            model.Sort(DataTypeOrder(reverse));
        reverse = !reverse;
    }
}

BENCHMARK(Grid_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Load<ByText>)->Name("BareTableView_Load/texts")->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Load<ByKey>)->Name("BareTableView_Load/keys")->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_Sort)->ArgName("column")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Sort<ByText>)
    ->Name("BareTableView_Sort/texts")
    ->ArgName("column")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Sort<ByKey>)
    ->Name("BareTableView_Sort/keys")
    ->ArgName("column")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The grid asks the data-store library for the container of optimized properties.
    ::setenv("CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY, 1);
    cv::vek::rovo::serverlibs::Vekex().TakeUse();
    TheSample();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cv::vek::rovo::serverlibs::Vekex().ReleaseUse();
    return 0;
}
