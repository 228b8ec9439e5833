#pragma once

// The Parselets page of the properties dialog: the Parselets that can index
// files, each switched on or off for the server at once (the File
// Extensions page hears of every switch), and the request that what chosen
// Parselets read be indexed again, written when the dialog saves its pages.

#include "krn/nocase.h"
#include "pages/propertypage.h"
#include "serverlibs/libraryuse.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/vekex.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <map>

class QTreeWidgetItem;

namespace cv::vek::rovo::serverlibs {
struct StoreTypeElement;
}

namespace sharedsource {
class ToReportList;
class ToToolBar;
} // namespace sharedsource

namespace pages {

class CPluginOverviewDlg final : public CPropertyPage
{
    Q_OBJECT

public:
    // A row's box: whether the server uses the Parselet, and whether the
    // user may change that.
    enum BoxState
    {
        kOff = 2,
        kOn = 3,
        kOnLocked = 4,
        kOffLocked = 5,
    };

    // Takes the Parselet catalogue from the data-store library; without it
    // the list stays empty. Font, help and prompts come from the window
    // around the page.
    CPluginOverviewDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                       cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent = nullptr);
    ~CPluginOverviewDlg() override;

    void SetFileExtensionsPage(IFileExtensionsPage *page) override;
    // Lists the Parselets again; what the catalogue or the server could not
    // answer is left out. Always 0.
    std::int32_t Reload() override;
    // Writes the reindex requests; true when the page recorded changes in
    // the editor since its last load.
    bool SavePage() override;
    bool IsModified() const override { return m_changed; }

    // Toolbar commands and their keys (resources ID_*).
    void OnCommand(int command);

    sharedsource::ToReportList &List() const;
    sharedsource::ToToolBar *ToolBar() const { return m_toolBar; }
    // Whether the Parselet of that name is marked to be indexed again.
    bool IsMarkedForReindex(const QString &name) const;

    bool OnInitDialog() override;

private:
    struct ParseletEntry
    {
        QString name;
        QString extensionsText; // "*.a; *.b"
        QStringList extensions; // lower case, without "*.", in the module's order
        QIcon icon;
        bool locked = false; // "qdm" and "qdms" are never switched
        bool active = false;
        bool reindex = false;
    };

    void Load();
    void AddEntry(const cv::vek::rovo::serverlibs::StoreTypeElement &storeType);
    void FillList();
    int InitialState(const ParseletEntry &entry) const;
    // The row's icon, and what a screen reader says of it beside its name
    // and box: locked, marked for reindexing.
    void ShowRowMarks(QTreeWidgetItem &row, const ParseletEntry &entry) const;
    ParseletEntry *EntryOf(const QTreeWidgetItem &row);
    QList<QTreeWidgetItem *> SelectedRows() const;

    // Switches row when its box shows expected (kOff or kOn).
    void Switch(QTreeWidgetItem &row, int expected);
    void SwitchRows(const QList<QTreeWidgetItem *> &rows, int expected);
    void OnStateImageClicked(QTreeWidgetItem *row);
    void OnSpacePressed();
    void ToggleReindex();
    void ShowRowsMarks();
    void UpdateToolBar();

    cv::vek::rovo::serverlibs::RovoApiUse m_rovoApiUse;
    cv::krn::RefPtr<cv::rovo::IConfigurationView> m_view;
    cv::krn::RefPtr<cv::rovo::IConfigurationEditor> m_editor;
    cv::krn::RefPtr<cv::vekex::IConfiguration> m_dataStore;
    IFileExtensionsPage *m_fileExtensions = nullptr;
    std::map<QString, ParseletEntry, cv::krn::LessNoCase> m_entries;
    bool m_changed = false;
    QIcon m_defaultIcon;
    QIcon m_reindexIcon;
    QSize m_iconSize{16, 16};
    QPointer<sharedsource::ToToolBar> m_toolBar;
};

} // namespace pages
