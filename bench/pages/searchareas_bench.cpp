// The Search Areas page loading and filling its tree (Reload) with 1,000
// and 10,000 search areas of 10 excluded folders each, beside filling a
// bare QTreeWidget with the same items (text, icon, item data) from memory.
//
// The page reads from two views: an in-memory one, which shows what the
// page itself costs, and the reference library's over its SQLite store
// (seeded once), with a row that reads the store alone as the page's load
// does, beside the same rows read by one prepared SQLite statement. The
// last row opens the whole properties dialog on that store, as
// ShowConfigurationDialog does, and closes it again.

#include "configdialog/rovoconfigdlg.h"
#include "krn/refobject.h"
#include "pages/configuredlg.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/searchareas.h"
#include "serverlibs/vekexlibrary.h"
#include "sharedsource/imageset.h"
#include "sorvik/wstringqt.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace serverlibs = cv::vek::rovo::serverlibs;
using cv::krn::RefPtr;
using cv::krn::WString;

// Each area yields one tree item plus this many children, so the item counters below use count ×
// (1 + 10).
constexpr int kExcludedPerArea = 10;

// One search area with its texts, as fed to the memory view, the store and the bare tree alike.
struct Area
{
    WString path, clientPath, alias;
    std::vector<WString> excluded;
};

// Numbers are zero-padded to five digits. For example, i = 42 gives the path /srv/data/area00042,
// the client path /mnt/share/area00042 and the alias "Area 42".
std::vector<Area> MakeAreas(int count)
{
    // The vector is sized up front and filled in place, so every Area keeps its address once this
    // returns.
    std::vector<Area> areas(std::size_t(count), Area{});
    for (int i = 0; i < count; ++i) {
        Area &area = areas[std::size_t(i)];
        const QString path = QStringLiteral("/srv/data/area%1").arg(i, 5, 10, QLatin1Char('0'));
        area.path = cv::krn::FromQString(path);
        area.clientPath = cv::krn::FromQString(QStringLiteral("/mnt/share/area%1").arg(i, 5, 10, QLatin1Char('0')));
        area.alias = cv::krn::FromQString(QStringLiteral("Area %1").arg(i));
        // Excluded folders are made from 10 down to 1, each with a trailing slash; area 42's first
        // is "/srv/data/area00042/Excluded 10/". BareTreeFill builds its children as "Excluded 1"
        // to "Excluded 10", in rising order.
        for (int j = kExcludedPerArea; j > 0; --j)
            area.excluded.push_back(cv::krn::FromQString(path + QStringLiteral("/Excluded %1/").arg(j)));
    }
    return areas;
}

RefPtr<cv::vekex::IContainer> Strings(const std::vector<WString> &texts)
{
    // Every caller reaches this only after Shared() has taken the data-store library into use.
    RefPtr<cv::vekex::IContainer> list = serverlibs::Vekex().CreateContainer();
    std::int32_t status = 0;
    list->AssignFromArray(texts.data(), std::uint32_t(texts.size()), &status);
    return list;
}

template <typename Interface>
using RefCounted = cv::krn::RefObject<Interface>;

// A view that answers the page's three reads from memory.
class MemoryView final : public RefCounted<cv::rovo::IConfigurationView>
{
public:
    // The maps key on views into each Area's path and store pointers to the Areas themselves. The
    // areas vector must therefore outlive this view and must not be resized; the vectors held by
    // Setting::Size last until program exit.
    explicit MemoryView(const std::vector<Area> &areas)
    {
        std::vector<WString> paths;
        for (const Area &area : areas) {
            paths.push_back(area.path);
            m_byPath.emplace(area.path.view(), &area);
            m_excluded.emplace(area.path.view(), Strings(area.excluded));
        }
        // The list of areas keeps the order of the vector.
        m_paths = Strings(paths);
    }

    // The same container is handed out on every call, with one reference added for the caller
    // while the view keeps its own.
    cv::vekex::IStringList *ListSearchAreas(std::int32_t *) override { return Shared(m_paths.get()); }
    cv::vekex::IStringList *ListExcludedFolders(const WString &areaPath, std::int32_t *) override
    {
        // An unknown area path returns null and leaves the status untouched.
        const auto found = m_excluded.find(areaPath.view());
        return found == m_excluded.end() ? nullptr : Shared(found->second.get());
    }
    void GetSearchArea(const WString &path, WString *clientPath, WString *alias, std::int32_t,
                       std::int32_t *status) override
    {
        // For an unknown path, only the status is set and both outputs keep their values; the
        // integer argument is never used.
        const auto found = m_byPath.find(path.view());
        if (found == m_byPath.end()) {
            *status = cv::rovo::status::NotFound;
            return;
        }
        *clientPath = found->second->clientPath;
        *alias = found->second->alias;
    }
    // The remaining members return fixed empty values, so only the three reads above carry data.
    bool IsSearchArea(const WString &, std::int32_t *) override { return false; }
    bool IsExcludedFolder(const WString &, std::int32_t *) override { return false; }
    void ImportConfiguration(const WString &, cv::rovo::IConfigurationEditor *, std::int32_t *) override {}
    void ExportConfiguration(const WString &, cv::rovo::IConfigurationEditor *, std::int32_t *) override {}
    std::int32_t GetChangeTrigger(std::int32_t *) override { return 0; }
    std::uint32_t GetFileTimeout(std::int32_t *) override { return 0; }
    std::uint32_t GetIdleTime(std::int32_t *) override { return 0; }
    void GetSchedule(std::int32_t *, cv::rovo::CalendarTime *, std::int32_t *) override {}
    void GetTimeouts(std::uint32_t *, std::uint32_t *, std::int32_t *) override {}
    void GetIndexPath(WString *, std::int32_t *) override {}
    std::int32_t IsParseletActive(const WString &, std::int32_t *) override { return 0; }
    cv::vekex::IStringList *GetExtensionParselets(const WString &, std::int32_t *) override { return nullptr; }

private:
    // The reference is added before the list is returned, so the caller's release cannot drop the
    // view's own reference.
    static cv::vekex::IStringList *Shared(cv::vekex::IStringList *list)
    {
        list->AddRef();
        return list;
    }

    RefPtr<cv::vekex::IContainer> m_paths;
    std::map<std::u16string_view, const Area *> m_byPath;
    std::map<std::u16string_view, RefPtr<cv::vekex::IContainer>> m_excluded;
};

// The reference libraries over a store folder of this run; one named Sorvik
// per size, seeded once.
struct Setting
{
    Setting()
    {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. The
        // returned name is copied into scratch before the array goes out of scope.
        char pattern[] = "/tmp/sorvik-bench-XXXXXX";
        const char *made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        scratch = made;
        ::setenv("CORVANE_REGISTRY", SORVIK_REFERENCE_REGISTRY, 1);
        ::setenv("CORVANE_SORVIK_STORE", (scratch / "store").c_str(), 1);
        // Both environment variables are set before the libraries are taken into use.
        serverlibs::Vekex().TakeUse();
        serverlibs::RovoApi().TakeUse();
    }
    ~Setting()
    {
        // The sizes are cleared first, so every store configuration is destroyed while the
        // libraries are still in use; the scratch folder is removed last.
        sizes.clear();
        serverlibs::RovoApi().ReleaseUse();
        serverlibs::Vekex().ReleaseUse();
        std::filesystem::remove_all(scratch);
    }

    struct Size
    {
        std::vector<Area> areas;
        serverlibs::SorvikConfiguration store;
    };

    // On the first ask for a count, operator[] inserts an empty pointer, and the areas for that
    // count are then made. Later calls return the same Size, so the areas are made only once and
    // keep one address for the program's life.
    Size &For(int count)
    {
        std::unique_ptr<Size> &size = sizes[count];
        if (!size) {
            size = std::make_unique<Size>();
            size->areas = MakeAreas(count);
        }
        return *size;
    }

    // For example, count 1000 gives "<Name>bench1000</Name>".
    static QString Connection(int count) { return QStringLiteral("<Name>bench%1</Name>").arg(count); }
    // StoreRowsOneStatement_SQLite opens this path read-only for the store of the same count.
    std::filesystem::path StoreFile(int count) const
    {
        return scratch / "store" / QStringLiteral("sorvik-bench%1.sorvikdb").arg(count).toStdString();
    }

    // The store of that size, seeded at the first call.
    cv::rovo::IConfigurationView &StoreView(int count)
    {
        Size &size = For(count);
        // A set view marks the store as already seeded, and the store is then returned without
        // writing.
        if (size.store.view)
            return *size.store.view;
        const WString connection(cv::krn::FromQString(Connection(count)));
        size.store = serverlibs::OpenConfiguration(serverlibs::ModuleSorvikOpener(), connection);
        for (const Area &area : size.areas) {
            WString kept;
            std::int32_t status = 0;
            // Each area is added and then each of its excluded folders, with other flag arguments
            // and the alias "x". The status is reset per area and checked once after all of that
            // area's calls; any non-zero value aborts.
            size.store.editor->AddFolder(&kept, area.path, area.clientPath, area.alias, 1, 0, WString(), &status);
            for (const WString &folder : area.excluded)
                size.store.editor->AddFolder(&kept, folder, WString(), WString(u"x"), 0, 1, WString(), &status);
            if (status != 0)
                std::abort();
        }
        // One commit covers every area of the size.
        serverlibs::Commit(*size.store.editor);
        return *size.store.view;
    }

    std::filesystem::path scratch;
    std::map<int, std::unique_ptr<Size>> sizes;
};

// Built on first use by any benchmark. It is destroyed at program exit, which releases the
// libraries and removes the scratch folder.
Setting &Shared()
{
    static Setting setting;
    return setting;
}

// A shown page of the size a properties dialog gives it.
std::unique_ptr<pages::CConfigureDlg> ShownPage(RefPtr<cv::rovo::IConfigurationView> view)
{
    auto page = std::make_unique<pages::CConfigureDlg>(std::move(view), nullptr);
    // Any result other than 1 from CreateModeless aborts the program.
    if (page->CreateModeless(nullptr) != 1)
        std::abort();
    // The page is sized and pending events are run before it is returned, so showing and laying
    // out stay out of the timed loop.
    page->resize(640, 400);
    QApplication::processEvents();
    return page;
}

void RunReloads(benchmark::State &state, pages::CConfigureDlg &page, int count)
{
    for (auto _ : state) {
        // A failing Reload, or a tree whose top-level count is not count, marks the benchmark as
        // errored. Events are processed every round, so the tree's queued work is part of the
        // measured time.
        if (page.Reload() != 0 || page.Tree().topLevelItemCount() != count)
            state.SkipWithError("the page did not load every search area");
        QApplication::processEvents();
    }
    // For example, 1,000 areas give 11,000 items per round.
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

void PageReload_ReferenceStore(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Share adds a reference to a view the stored configuration keeps. The MemoryView below is
    // newly made, so it is adopted instead.
    const auto page = ShownPage(RefPtr<cv::rovo::IConfigurationView>::Share(&Shared().StoreView(count)));
    RunReloads(state, *page, count);
}

void PageReload_MemoryView(benchmark::State &state)
{
    const int count = int(state.range(0));
    Setting::Size &size = Shared().For(count);
    const auto page = ShownPage(RefPtr<cv::rovo::IConfigurationView>::Adopt(new MemoryView(size.areas)));
    RunReloads(state, *page, count);
}

// The properties dialog with the module's pages on the reference store:
// made, built from its template with every page loaded and shown, then gone.
void PropertiesDialogOpen_ReferenceStore(benchmark::State &state)
{
    const int count = int(state.range(0));
    // The store is seeded before the loop, so seeding is not timed. The dialog then finds the
    // store by its connection name rather than through the view.
    Shared().StoreView(count);
    const WString connection(cv::krn::FromQString(Setting::Connection(count)));
    for (auto _ : state) {
        cv::vek::rovo::configdialog::CROVOConfigDlg dialog(connection, 0);
        // The dialog must open and must not be in error mode.
        if (dialog.CreateModeless(nullptr) != 1 || dialog.IsErrorMode())
            state.SkipWithError("the dialog did not open on the store");
        QApplication::processEvents();
        dialog.close();
    }
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

// What the page's load reads from the reference store, without any widget.
void StoreReadsOnly_ReferenceStore(benchmark::State &state)
{
    const int count = int(state.range(0));
    cv::rovo::IConfigurationView &view = Shared().StoreView(count);
    for (auto _ : state) {
        // One list read plus two reads per area, which makes 1 + 2 × count calls per round.
        const auto paths = serverlibs::ListSearchAreas(view);
        for (const WString &path : serverlibs::Texts(paths.get())) {
            benchmark::DoNotOptimize(serverlibs::GetSearchArea(view, path));
            benchmark::DoNotOptimize(serverlibs::ListExcludedFolders(view, path));
        }
    }
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

// The baseline of the row above: the same rows in the same order, each text
// made a WString, read from the store file by one prepared statement.
void StoreRowsOneStatement_SQLite(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Called so that the store file exists and is seeded before SQLite opens it.
    Shared().StoreView(count);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(Shared().StoreFile(count).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_stmt *rows = nullptr;
    // Top-level areas are the rows whose area_id is null. The left join yields one row per
    // excluded folder, or a single row with a null e.path if an area has none. The order keeps
    // each area's rows together.
    if (sqlite3_prepare_v2(db,
                           "SELECT a.id, a.path, a.client_path, a.alias, e.path FROM folders a "
                           "LEFT JOIN folders e ON e.area_id = a.id WHERE a.area_id IS NULL "
                           "ORDER BY a.position, a.id, e.id",
                           -1, &rows, nullptr) != SQLITE_OK)
        std::abort();
    // The column is read as UTF-16 before its byte count is taken; halving the bytes gives the
    // count of char16_t units.
    const auto text = [&](int column) {
        const auto *characters = static_cast<const char16_t *>(sqlite3_column_text16(rows, column));
        return WString(characters, std::size_t(sqlite3_column_bytes16(rows, column)) / 2);
    };
    for (auto _ : state) {
        // -1 matches no id, so the first row starts an area; each area's three texts are read
        // once, on its first row.
        std::int64_t area = -1;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            if (sqlite3_column_int64(rows, 0) != area) {
                area = sqlite3_column_int64(rows, 0);
                benchmark::DoNotOptimize(text(1));
                benchmark::DoNotOptimize(text(2));
                benchmark::DoNotOptimize(text(3));
            }
            // A null fifth column is the left join's row for an area without excluded folders.
            if (sqlite3_column_type(rows, 4) != SQLITE_NULL)
                benchmark::DoNotOptimize(text(4));
        }
        // Resetting lets the same prepared statement run from the start in the next round.
        sqlite3_reset(rows);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

// The page's load into its list from the in-memory view, without any widget.
void ListLoadOnly_MemoryView(benchmark::State &state)
{
    const int count = int(state.range(0));
    // The raw pointer is kept for the calls, while held takes over the only reference.
    MemoryView *view = new MemoryView(Shared().For(count).areas);
    const auto held = RefPtr<cv::rovo::IConfigurationView>::Adopt(view);
    pages::SearchAreaList areas;
    for (auto _ : state) {
        if (pages::LoadSearchAreas(*view, areas) != 0)
            state.SkipWithError("the load failed");
    }
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

// The baseline: the same items into a bare tree, straight from memory.
void BareTreeFill(benchmark::State &state)
{
    const int count = int(state.range(0));
    const std::vector<Area> &areas = Shared().For(count).areas;
    // All texts are converted before the loop, so only building the tree is measured.
    struct Texts
    {
        QString alias;
        QStringList excluded;
    };
    std::vector<Texts> texts;
    for (const Area &area : areas) {
        Texts t{cv::krn::ToQString(area.alias), {}};
        for (int j = 1; j <= kExcludedPerArea; ++j)
            t.excluded << QStringLiteral("Excluded %1").arg(j);
        texts.push_back(std::move(t));
    }
    // Each icon is loaded once at size 96 and shared by every item of its kind.
    const QIcon areaIcon(sharedsource::LoadImage(QStringLiteral("searcharea"), 96));
    const QIcon folderIcon(sharedsource::LoadImage(QStringLiteral("excludedfolder"), 96));
    // The tree is shown at the page's size, with events run, before timing starts.
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(640, 400);
    tree.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // Clearing deletes the previous round's items, so every round builds the tree from
        // nothing.
        tree.clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto *item = new QTreeWidgetItem(QStringList{texts[i].alias});
            item->setIcon(0, areaIcon);
            // The item data is the area's index in texts.
            item->setData(0, Qt::UserRole, int(i));
            for (const QString &folder : texts[i].excluded) {
                auto *child = new QTreeWidgetItem(QStringList{folder});
                child->setIcon(0, folderIcon);
                item->addChild(child);
            }
            items.push_back(item);
        }
        // All top-level items are added in one call.
        tree.addTopLevelItems(items);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * count * (1 + kExcludedPerArea));
}

// Every benchmark runs once with 1,000 areas and once with 10,000.
BENCHMARK(BareTreeFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PageReload_MemoryView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListLoadOnly_MemoryView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PageReload_ReferenceStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreReadsOnly_ReferenceStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreRowsOneStatement_SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PropertiesDialogOpen_ReferenceStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is constructed, as it must be.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
