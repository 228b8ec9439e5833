/*
 * Renders the module's dialogs and message boxes to PNG files in a given folder, driving each into
 * a chosen state with sample data instead of a live server. RenderDialogGallery creates the folder
 * and then calls Gallery's public methods in a fixed order. Each method builds a dialog, gives it
 * the shared host settings (with the caller's font if one was passed) and creates it modeless;
 * only when creation returns 1 does it hand the dialog to Save. Save lets the optional visitor see
 * the window, draws its grab under a painted title bar, writes the file and adds the name to
 * m_written, which becomes the result. The sample testers and prompts answer every check or
 * question at once, so no window waits for input.
 */
#include "entry/dialoggallery.h"

#include "configdialog/resetsorvikdlg.h"
#include "configdialog/rovoconfigdlg.h"
#include "entry/gallerysamples.h"
#include "optimize/filefiltersdlg.h"
#include "optimize/optimizecustompropsdlg.h"
#include "optimize/optimizecustompropswaitdlg.h"
#include "pages/addsearchareadlg.h"
#include "pages/configuredlg.h"
#include "pages/conmenutreectrl.h"
#include "pages/indexmonitoringdlg.h"
#include "pages/indexschedule.h"
#include "pages/pluginoverviewdlg.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/templates/indexer.h"
#include "resources/templates/optimizecustomprops.h"
#include "resources/templates/pluginoverview.h"
#include "sharedsource/prompts.h"
#include "sharedsource/reportlist.h"
#include "sorvik/vekexception.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QMessageBox>

#include <cmath>

namespace cv::vek::rovo {

namespace {

using resources::LoadString;
using resources::Str;
using sharedsource::Message;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;

// Sample search areas for the pictures: none exist, every path is allowed.
class NoSearchAreas final : public IInputTester
{
public:
    bool IsAliasInUse(const krn::WString &) override { return false; }
    // Each test returns 0 and leaves its out-string untouched, so the dialog accepts every path
    // and alias it is given.
    std::int32_t TestClientPath(const krn::WString &, krn::WString &) override { return 0; }
    std::int32_t TestPath(const krn::WString &, krn::WString &) override { return 0; }
    std::int32_t CheckPathAllowed(const krn::WString &, const krn::WString &, const krn::WString &) override
    {
        return 0;
    }
};

// Answers every box at once without showing it: the pictures show the
// dialog after the user said OK.
class AnsweringPrompts final : public sharedsource::IPrompts
{
public:
    // Returns Ok for every message without building a box, so any question asked while a picture
    // is prepared goes on as if the user confirmed it.
    sharedsource::MessageResult ShowMessage(QWidget *, const Message &) override
    {
        return sharedsource::MessageResult::Ok;
    }
    // An empty optional reads as a cancelled browse, so no folder or file is ever picked.
    std::optional<QString> BrowseForFolder(QWidget *, const sharedsource::FolderRequest &) override { return {}; }
    std::optional<QString> ChooseFile(QWidget *, const sharedsource::FileRequest &) override { return {}; }
};

// Marks the first Parselet that is on and may be switched for reindexing.
void MarkForReindex(pages::CPluginOverviewDlg &page)
{
    // Only the first row whose state is kOn is selected and marked. If no row is on, nothing
    // happens and the page is pictured unchanged.
    sharedsource::ToReportList &list = page.List();
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        if (sharedsource::ToReportList::State(*list.topLevelItem(row)) == pages::CPluginOverviewDlg::kOn) {
            list.SelectRow(row);
            // The command acts on the row just selected, so SelectRow must come before it.
            page.OnCommand(resources::ID_REINDEX_PARSELET);
            return;
        }
    }
}

// Holds the output folder, the visitor, the host settings every dialog receives and the names
// written so far. One instance renders one gallery.
class Gallery
{
public:
    Gallery(const QString &folder, const LOGFONTW *font, const GalleryVisitor &visit)
        : m_folder(folder), m_visit(visit)
    {
        // Without a font, the host settings keep their default font.
        if (font)
            m_host.font = *font;
    }

    // Add mode passes an empty name and an empty second path, while edit mode fills in the name
    // and uses the sample path for both. growth is added to the created size, so (160, 60) turns a
    // 400×300 dialog into 560×360.
    void SearchArea(const QString &file, bool editMode, QSize growth = {})
    {
        NoSearchAreas tester;
        const QString path = QStringLiteral("/srv/data/Projects");
        pages::CAddSearchAreaDlg dialog(editMode ? QStringLiteral("Projects") : QString(), path,
                                        editMode ? path : QString(), tester, editMode);
        dialog.SetHostSettings(m_host);
        // CreateModeless must return 1. Any other value gives no picture and no entry in Written.
        if (dialog.CreateModeless(nullptr) == 1) {
            dialog.resize(dialog.size() + growth);
            Save(dialog, file);
        }
    }

    // trigger goes straight to the monitoring dialog; the gallery passes 0 and 1 to picture two
    // settings.
    void Triggers(const QString &file, std::int32_t trigger)
    {
        pages::CIndexMonitoringDlg dialog(trigger);
        dialog.SetHostSettings(m_host);
        if (dialog.CreateModeless(nullptr) == 1)
            Save(dialog, file);
    }

    void Reset(const QString &file, bool serverRuns)
    {
        // sorvik is declared before dialog, so it is destroyed after it and outlives every use the
        // dialog makes of it.
        const auto sorvik = SampleSorvik(serverRuns);
        configdialog::CResetSorvikDlg dialog(sorvik.get());
        dialog.SetHostSettings(m_host);
        if (dialog.CreateModeless(nullptr) == 1)
            Save(dialog, file);
    }

    void Box(const QString &file, const Message &message)
    {
        // The box is only shown, not run modally, so no event loop waits for a button; Save closes
        // it afterwards.
        const auto box = sharedsource::MakeMessageBox(nullptr, message);
        box->show();
        Save(*box, file);
    }

    // The properties dialog of the local Sorvik, as its store holds it now:
    // one picture per page, or the error panel when it cannot be read.
    void Properties()
    {
        configdialog::CROVOConfigDlg dialog(krn::WString(), 1);
        // Shares the private overload with PropertiesError, and that overload chooses between the
        // page pictures and the error picture.
        Properties(dialog);
    }

    // As for a store that another program overwrote.
    void PropertiesError()
    {
        // The opener throws a StoreCorrupt exception instead of returning a Sorvik; Properties
        // then saves properties-error.png if the dialog reports error mode.
        configdialog::CROVOConfigDlg dialog(
            krn::WString(), 1, nullptr, configdialog::ModulePropertyPages(),
            [](const krn::WString &) -> krn::RefPtr<cv::rovo::ISorvik> {
                throw cv::vek::Exception(
                    cv::rovo::status::StoreCorrupt,
                    krn::WString(u"the Sorvik store /home/ada/.local/share/corvane/sorvik/local.sorvikdb: "
                                 u"file is not a database"));
            });
        Properties(dialog);
    }

    void WaitWindow()
    {
        // Without an index manager its worker ends at once and leaves the window to us.
        auto *window = new optimize::COptimizeCustomPropsWaitDlg({}, LoadString(Str::ConfiguringSorvik));
        // The window is created on the heap and deleted here only when creation fails.
        window->SetHostSettings(m_host);
        if (window->CreateModeless(nullptr) != 1) {
            delete window;
            return;
        }
        // Called before Save, so the window is pictured in the state it takes on that request.
        window->OnShowRequest();
        Save(*window, QStringLiteral("wait-window.png"));
    }

    // The optimize dialog on a sample server: the user's changes in bold,
    // each sort, the occurrences while they are counted and once shown.
    void Optimize()
    {
        using optimize::COptimizeCustomPropsDlg;
        using Level = COptimizeCustomPropsDlg::Level;
        using Column = optimize::COptimizeCustomPropsModel::Column;
        // The opener returns a running sample, so an index manager, level property lists and index
        // status are available to the dialog.
        COptimizeCustomPropsDlg dialog(krn::WString(), 1, nullptr,
                                       [](const krn::WString &) { return SampleSorvik(true); });
        dialog.SetHostSettings(m_host);
        // Stops without pictures when creation fails or the dialog is in error mode, because the
        // steps below need the tabs of a working dialog.
        if (dialog.CreateModeless(nullptr) != 1 || dialog.IsErrorMode())
            return;
        optimize::COptimizeCustomPropsTab &files = *dialog.Tab(Level::File);
        optimize::COptimizeCustomPropsGrid &grid = *files.Grid();
        optimize::COptimizeCustomPropsModel &model = grid.Model();
        // operator moves from kNotOptimized to kOptimizedDefault, and title from its sample state
        // to kNotOptimized, which gives two changed rows.
        model.ChooseState(model.RowOf(u"operator"), cv::rovo::kOptimizedDefault);
        model.ChooseState(model.RowOf(u"title"), cv::rovo::kNotOptimized);
        grid.MoveCurrentCell(model.index(model.RowOf(u"title"), Column::OptimizationColumn));
        // Passing false keeps the dialog open, so the same grid can be sorted and pictured again.
        Save(dialog, QStringLiteral("optimize.png"), false);
        grid.OnSortButton(Column::PropertyColumn);
        Save(dialog, QStringLiteral("optimize-sorted-by-property.png"), false);
        // A second press on the same column reverses the order, which gives the descending
        // picture.
        grid.OnSortButton(Column::PropertyColumn);
        Save(dialog, QStringLiteral("optimize-sorted-by-property-descending.png"), false);
        grid.OnSortButton(Column::DataTypeColumn);
        Save(dialog, QStringLiteral("optimize-sorted-by-data-type.png"), false);
        grid.OnSortButton(Column::OptimizationColumn);
        Save(dialog, QStringLiteral("optimize-sorted-by-optimization.png"), false);
        // The command starts the count and the next picture catches the counting state. The sample
        // list then reports counting as finished, so one tick shows the counts.
        files.OnCommand(resources::ID_SHOW_OCCURRENCES);
        Save(dialog, QStringLiteral("optimize-counting-occurrences.png"), false);
        files.OnOccurrenceTick();
        Save(dialog, QStringLiteral("optimize-occurrences.png"), false);
        dialog.Tabs().setCurrentWidget(dialog.Tab(Level::Channel));
        // This last picture closes the dialog, since close defaults to true.
        Save(dialog, QStringLiteral("optimize-channel.png"));
    }

    // As for a Sorvik whose server does not run.
    void OptimizeError()
    {
        // SampleSorvik(false) hands out no index manager, the case of a server that does not run.
        optimize::COptimizeCustomPropsDlg dialog(krn::WString(), 1, nullptr,
                                                 [](const krn::WString &) { return SampleSorvik(false); });
        dialog.SetHostSettings(m_host);
        if (dialog.CreateModeless(nullptr) == 1)
            Save(dialog, QStringLiteral("optimize-error.png"));
    }

    // Returns a copy of the saved names, in the order they were written.
    QStringList Written() const { return m_written; }

private:
    // Takes one picture per page slot that is present, then the reindex, non-indexable and
    // recurrence states, then closes the dialog. A dialog in error mode gets only the error
    // picture.
    void Properties(configdialog::CROVOConfigDlg &dialog)
    {
        dialog.SetHostSettings(m_host);
        if (dialog.CreateModeless(nullptr) != 1)
            return;
        if (dialog.IsErrorMode()) {
            Save(dialog, QStringLiteral("properties-error.png"));
            return;
        }
        // kNames is indexed by the slot's integer value, so its order must follow the PageSlot
        // enumerators, and a new slot needs a name here.
        static const char *const kNames[] = {"search-areas", "parselets", "file-extensions", "indexer", "advanced"};
        for (configdialog::PageSlot slot : configdialog::kPageSlots) {
            // Page returns null for a slot the dialog lacks, and that slot is skipped.
            if (QWidget *page = dialog.Page(slot)) {
                dialog.Tabs().setCurrentWidget(page);
                // The picture shows the excluded folders too.
                if (auto *areas = dynamic_cast<pages::CConfigureDlg *>(page))
                    areas->Tree().expandAll();
                Save(dialog, QStringLiteral("properties-%1.png").arg(QLatin1String(kNames[int(slot)])), false);
            }
        }
        // The prompts are set only after the plain page pictures and answer whatever the reindex
        // step asks. answers lives until after dialog.close below.
        AnsweringPrompts answers;
        dialog.SetPrompts(answers);
        if (auto *parselets =
                dynamic_cast<pages::CPluginOverviewDlg *>(dialog.Page(configdialog::PageSlot::Parselets))) {
            dialog.Tabs().setCurrentWidget(parselets);
            MarkForReindex(*parselets);
            Save(dialog, QStringLiteral("properties-parselets-reindex.png"), false);
        }
        auto *extensions =
            dynamic_cast<optimize::CFileFiltersDlg *>(dialog.Page(configdialog::PageSlot::FileExtensions));
        // Runs only when the list has at least one row, because SelectRow(0) needs a row.
        if (extensions && extensions->NonIndexableList().topLevelItemCount() > 0) {
            dialog.Tabs().setCurrentWidget(extensions);
            extensions->NonIndexableList().SelectRow(0);
            Save(dialog, QStringLiteral("properties-file-extensions-non-indexable.png"), false);
        }
        if (QWidget *indexer = dialog.Page(configdialog::PageSlot::Indexer))
            Recurrences(dialog, *indexer);
        // Closes here rather than in Save, because every picture above passed close = false.
        dialog.close();
    }

    // The Indexer tab as each recurrence shows it, chosen as a user chooses.
    void Recurrences(configdialog::CROVOConfigDlg &dialog, QWidget &indexer)
    {
        dialog.Tabs().setCurrentWidget(&indexer);
        // The current index is kept so the combo box can be put back after the loop.
        auto &list = sharedsource::GetControl<QComboBox>(&indexer, resources::IDC_RECURRENCE);
        const int shown = list.currentIndex();
        static const char *const kRecurrences[] = {"hourly", "daily", "weekly", "never"};
        // kRecurrences needs a name for each of the kRecurrenceEntries entries, in the combo box's
        // order.
        for (int entry = 0; entry < pages::kRecurrenceEntries; ++entry) {
            list.setCurrentIndex(entry);
            // setCurrentIndex does not emit activated, which Qt sends only on a user's choice.
            // Emitting it by hand runs the same handlers a pick by the user would.
            emit list.activated(entry);
            Save(dialog, QStringLiteral("properties-indexer-%1.png").arg(QLatin1String(kRecurrences[entry])), false);
        }
        // Restoring and re-emitting leaves the Indexer tab as it was before the recurrence
        // pictures.
        list.setCurrentIndex(shown);
        emit list.activated(shown);
    }

    // The window's client area under a plain title bar, so the caption shows too.
    void Save(QWidget &window, const QString &file, bool close = true)
    {
        // The visitor sees the window before it is grabbed.
        if (m_visit)
            m_visit(window, file);
        // In the screen's own pixels: a scaled screen gives a larger picture.
        const QPixmap body = window.grab();
        // grab returns device pixels, so the bar's logical height is multiplied by the ratio. A
        // 30-pixel bar at ratio 1.5 adds 45 rows below the grab's height.
        const qreal ratio = body.devicePixelRatio();
        QFont titleFont = window.font();
        titleFont.setBold(true);
        // The bar is the bold title font's line height plus 10 pixels of margin.
        const int bar = QFontMetrics(titleFont).height() + 10;
        const int width = window.width();
        QImage image(body.width(), body.height() + int(std::lround(bar * ratio)), QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        // The image is filled with the window colour first, so any area the grab does not cover
        // matches it.
        image.fill(window.palette().window().color());
        QPainter painter(&image);
        // Because the image carries the ratio, the painter works in logical pixels, and width and
        // bar need no scaling here.
        painter.fillRect(0, 0, width, bar, QColor(52, 84, 128));
        painter.setPen(Qt::white);
        painter.setFont(titleFont);
        // The caption is inset 8 pixels on each side and centred vertically in the bar.
        painter.drawText(QRect(8, 0, width - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
        painter.drawPixmap(0, bar, body);
        painter.end();
        // Only a successful write adds the name, so a picture that fails to save is missing from
        // Written.
        if (image.save(QDir(m_folder).filePath(file)))
            m_written << file;
        if (close)
            window.close();
    }

    QString m_folder;
    GalleryVisitor m_visit;
    // The settings every dialog receives before creation; the constructor changes only their font.
    sharedsource::WindowSettings m_host;
    QStringList m_written;
};

} // namespace

// Returns an empty list if the folder cannot be created; otherwise it returns the names written,
// in the order of the calls below.
QStringList RenderDialogGallery(const QString &folder, const LOGFONTW *font, const GalleryVisitor &visit)
{
    if (!QDir().mkpath(folder))
        return {};
    Gallery gallery(folder, font, visit);
    gallery.SearchArea(QStringLiteral("add-search-area.png"), false);
    gallery.SearchArea(QStringLiteral("add-search-area-resized.png"), false, QSize(160, 60));
    gallery.SearchArea(QStringLiteral("edit-search-area.png"), true);
    gallery.Triggers(QStringLiteral("triggers-none.png"), 0);
    gallery.Triggers(QStringLiteral("triggers-data-file-changes.png"), 1);
    gallery.Properties();
    gallery.PropertiesError();
    gallery.Reset(QStringLiteral("reset.png"), true);
    gallery.Reset(QStringLiteral("reset-without-file-resets.png"), false);
    gallery.WaitWindow();
    gallery.Optimize();
    gallery.OptimizeError();

    // The same sample path the search-area pictures use, here placed into message texts.
    const QString path = QStringLiteral("/srv/data/Projects");
    const QString incorrect = LoadString(Str::IncorrectParameter);
    // Each box is built from resource strings, some formatted with sample values, and saved under
    // its own file name.
    gallery.Box(QStringLiteral("box-path-not-valid.png"),
                {LoadString(Str::PathNotValid), incorrect, MessageIcon::Warning, MessageButtons::YesNo});
    gallery.Box(QStringLiteral("box-remote-search-area.png"),
                {LoadString(Str::RemoteAreaWarning), LoadString(Str::RemoteAreaCaption), MessageIcon::Warning,
                 MessageButtons::OkCancel});
    gallery.Box(QStringLiteral("box-contains-search-areas.png"),
                {LoadString(Str::PathContainsSearchAreas), LoadString(Str::Information), MessageIcon::Information,
                 MessageButtons::OkCancel});
    gallery.Box(QStringLiteral("box-name-exists.png"),
                resources::InputError(resources::FormatString(Str::NameExists, QStringLiteral("Projects"))));
    gallery.Box(
        QStringLiteral("box-exclude-folder.png"),
        resources::WarningQuestion(resources::FormatString(Str::ExcludeFolderQuestion, path + QStringLiteral("/tmp"))));
    gallery.Box(QStringLiteral("box-remove-search-area.png"),
                resources::WarningQuestion(resources::FormatString(Str::RemoveSearchAreaQuestion, path)));
    gallery.Box(
        QStringLiteral("box-reindex-parselets.png"),
        resources::ServerInformation(resources::FormatString(Str::ReindexParselets, QStringLiteral("CSV, TextTable"))));
    gallery.Box(QStringLiteral("box-indexing-not-completed.png"),
                resources::WarningNotice(LoadString(Str::IndexingNotCompleted)));
    gallery.Box(QStringLiteral("box-stale-properties.png"),
                resources::WarningYesNo(LoadString(Str::StalePropertiesQuestion)));
    // The three sample counts fill the message's placeholders in the order given.
    gallery.Box(
        QStringLiteral("box-properties-added.png"),
        resources::ServerInformation(resources::FormatString(
            Str::PropertiesAddedForOptimization, {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")})));
    return gallery.Written();
}

} // namespace cv::vek::rovo
