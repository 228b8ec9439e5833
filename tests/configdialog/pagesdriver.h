#pragma once

// Drives the Parselets and File Extensions pages of a properties dialog as a
// user does: boxes clicked, Parselets marked for reindexing, extensions
// chosen and their Parselets moved with the toolbar.

#include "configdialog/rovoconfigdlg.h"

#include <string>
#include <vector>

namespace cv::vek::rovo::optimize {
class CFileFiltersDlg;
}
namespace pages {
class CPluginOverviewDlg;
}
namespace sharedsource {
class ToReportList;
}

namespace configdialogtest {

class PagesDriver final
{
public:
    explicit PagesDriver(cv::vek::rovo::configdialog::CROVOConfigDlg &dialog) : m_dialog(dialog) {}

    pages::CPluginOverviewDlg &Parselets() const;
    cv::vek::rovo::optimize::CFileFiltersDlg &Extensions() const;

    // A click on the box of the Parselet's row.
    void ClickBox(const char *parselet) const;
    // Selects the Parselet's row alone and presses "Reindex Parselet".
    void MarkForReindex(const char *parselet) const;
    // Selects the extension ("*.txt") in the indexable list.
    void SelectExtension(const char *pattern) const;
    // Moves the Parselet at row of the extension's priority list one place
    // up (step -1) or down (+1) with the toolbar.
    void Move(const char *pattern, int row, int step) const;

private:
    cv::vek::rovo::configdialog::CROVOConfigDlg &m_dialog;
};

// The texts of a list's rows, in order.
std::vector<std::string> RowsOf(const sharedsource::ToReportList &list);

} // namespace configdialogtest
