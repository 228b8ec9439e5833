#pragma once

// The File Extensions page of the properties dialog: which file extensions
// the server can index and which it cannot, and for an indexable one the
// Parselets that read it, highest priority first. Raising or lowering a
// Parselet goes to the configuration editor at once. The Parselets page
// keeps the lists current as the user switches Parselets.

#include "pages/propertypage.h"
#include "serverlibs/libraryuse.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"
#include "sorvik/vekex.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace sharedsource {
class ToReportList;
class ToToolBar;
} // namespace sharedsource

namespace cv::vek::rovo::optimize {

class CFileFiltersDlg final : public pages::CPropertyPage, public pages::IFileExtensionsPage
{
    Q_OBJECT

public:
    // An indexable extension and its Parselets, highest priority first (never none).
    struct ExtensionEntry
    {
        QString extension; // lower case, without "*."
        QStringList parselets;
    };

    // Takes the Parselet catalogue from the data-store library; without it
    // the page finds no extensions. Font, help and prompts come from the
    // window around the page.
    CFileFiltersDlg(krn::RefPtr<cv::rovo::IConfigurationView> view, krn::RefPtr<cv::rovo::IConfigurationEditor> editor,
                    QWidget *parent = nullptr);
    ~CFileFiltersDlg() override;

    // The Parselet name was switched off or on; extensions are those it
    // reads. The lists change, the server hears nothing from this page.
    void ParseletDeactivated(const QString &name, const QStringList &extensions) override;
    void ParseletActivated(const QString &name, const QStringList &extensions) override;

    // Lists the extensions again; what the server could not answer is left
    // out. Always 0.
    std::int32_t Reload() override;
    // True when a priority change reached the editor since the last load.
    bool IsModified() const override { return m_modified; }

    // Toolbar commands and their keys (resources ID_*).
    void OnCommand(int command);

    const std::vector<ExtensionEntry> &Indexable() const { return m_indexable; }
    const QStringList &NonIndexable() const { return m_nonIndexable; }
    sharedsource::ToReportList &IndexableList() const;
    sharedsource::ToReportList &NonIndexableList() const;
    sharedsource::ToReportList &PriorityList() const;
    sharedsource::ToToolBar *ToolBar() const { return m_toolBar; }

    bool OnInitDialog() override;

private:
    void Load();
    ExtensionEntry *FindEntry(const QString &extension);
    // Shows both extension lists and selects the row shown before, else the first.
    void ShowExtensionLists();
    void OnIndexableSelectionChanged();
    void OnNonIndexableSelectionChanged();
    void FillPriorityList(const ExtensionEntry &entry);
    void ShowCannotIndex();
    QIcon ParseletIcon(const QString &name);
    void UpdateToolBar();
    // Moves the selected Parselet of the priority list by step places.
    void MoveParselet(int step);

    cv::vek::rovo::serverlibs::RovoApiUse m_rovoApiUse;
    krn::RefPtr<cv::rovo::IConfigurationView> m_view;
    krn::RefPtr<cv::rovo::IConfigurationEditor> m_editor;
    krn::RefPtr<cv::vekex::IConfiguration> m_dataStore;
    std::vector<ExtensionEntry> m_indexable;
    QStringList m_nonIndexable;
    // The extension whose Parselets the priority list shows; index -1 for none.
    QString m_currentExtension;
    int m_currentIndex = -1;
    bool m_modified = false;
    QIcon m_defaultIcon;
    QIcon m_cannotIndexIcon;
    QSize m_iconSize{16, 16};
    // Icons of the Parselets by name, read once per load.
    QMap<QString, QIcon> m_icons;
    QPointer<sharedsource::ToToolBar> m_toolBar;
};

} // namespace cv::vek::rovo::optimize
