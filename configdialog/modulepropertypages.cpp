/*
 * Maps each page slot to the concrete page class that shows it, building it with the configuration
 * view and editor from PageServices under the given parent. ModulePropertyPages hands out one
 * shared instance of this stateless factory, which is the default factory of the properties
 * dialog. The dialog calls Create once per slot and skips any slot that gets no page.
 */
#include "configdialog/propertypagefactory.h"

#include "optimize/filefiltersdlg.h"
#include "pages/configuredlg.h"
#include "pages/crawlerdlg.h"
#include "pages/myskadvanceddlg.h"
#include "pages/pluginoverviewdlg.h"

namespace cv::vek::rovo::configdialog {

namespace {

// The pages that exist so far; the other slots stay empty and show no tab.
class CModulePropertyPages final : public IPropertyPageFactory
{
public:
    // Each call makes a new page that the caller owns; services.indexManager is not passed to any
    // of these pages.
    std::unique_ptr<pages::CPropertyPage> Create(PageSlot slot, const PageServices &services,
                                                 QWidget *parent) const override
    {
        switch (slot) {
        case PageSlot::SearchAreas:
            return std::make_unique<pages::CConfigureDlg>(services.view, services.editor, parent);
        case PageSlot::Indexer:
            return std::make_unique<pages::CCrawlerDlg>(services.view, services.editor, parent);
        case PageSlot::Advanced:
            return std::make_unique<pages::CMySKAdvancedDlg>(services.view, services.editor, parent);
        case PageSlot::Parselets:
            return std::make_unique<pages::CPluginOverviewDlg>(services.view, services.editor, parent);
        case PageSlot::FileExtensions:
            return std::make_unique<optimize::CFileFiltersDlg>(services.view, services.editor, parent);
        }
        // A slot value outside the cases above gets no page; AddPages then skips it and the slot
        // shows no tab.
        return nullptr;
    }
};

} // namespace

const IPropertyPageFactory &ModulePropertyPages()
{
    // A function-local static is built on first call, with thread-safe initialisation, and lives
    // to program end, so the returned reference stays valid for every dialog.
    static const CModulePropertyPages pages;
    return pages;
}

} // namespace cv::vek::rovo::configdialog
