#pragma once

// Runs one property page inside the real properties dialog (CROVOConfigDlg):
// the page in its own slot, the other slots empty (they show no tab), the
// dialog shown and active so that keys and the focus behave as for a user.
// The dialog works on the local Sorvik of the reference store (a
// ReferenceStore fixture loads the libraries) behind spies that log every
// call and fail the calls a test names, or on the Sorvik a test's own opener
// gives. OK runs the dialog's whole OK sequence: SavePage, one commit,
// AfterCommit.

#include "configdialog/rovoconfigdlg.h"
#include "support/referencestore.h"
#include "support/spysorvik.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace testsupport {

class PageHost final
{
public:
    using Slot = cv::vek::rovo::configdialog::PageSlot;
    using Services = cv::vek::rovo::configdialog::PageServices;
    using Dialog = cv::vek::rovo::configdialog::CROVOConfigDlg;
    // Makes the page under test from what the dialog hands it; parent is its tab control.
    using PageMaker = std::function<std::unique_ptr<pages::CPropertyPage>(const Services &, QWidget *parent)>;

    PageHost(Slot slot, PageMaker make, std::shared_ptr<CallLog> log);
    PageHost(const PageHost &) = delete;
    PageHost &operator=(const PageHost &) = delete;
    ~PageHost();

    // Opens the Sorvik some other way than the spied reference store (before Open).
    void SetOpener(cv::vek::rovo::serverlibs::SorvikOpener open) { m_open = std::move(open); }

    // Builds and shows the dialog; its boxes go to prompts (null: Qt's own
    // boxes). The call log is cleared afterwards. A wait flag of 0 shows no
    // wait window after OK.
    Dialog &Open(sharedsource::IPrompts *prompts = nullptr, std::int32_t waitFlag = 0,
                 const cv::krn::WString &connection = {});

    Dialog &Frame() const;
    // The page under test; fails the test when the dialog did not make it.
    pages::CPropertyPage &Page() const;
    template <typename Page>
    Page &PageAs() const
    {
        return dynamic_cast<Page &>(this->Page());
    }
    // The server objects the page was made with: spies when the reference store is used.
    const Services &PageServices() const { return m_services; }
    CallLog &Log() const { return *m_log; }

    // Commits what the page recorded in the dialog's editor.
    void Commit() const;

private:
    class Factory;

    Slot m_slot;
    std::shared_ptr<CallLog> m_log;
    std::unique_ptr<Factory> m_factory;
    cv::vek::rovo::serverlibs::SorvikOpener m_open;
    Services m_services;
    std::unique_ptr<Dialog> m_dialog;
};

// A test of one page in the real properties dialog on the reference store,
// in the widget application, leaving no window behind.
class PageTest : public ReferenceStore
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the dialog with the page that make makes; its boxes go to prompts.
    template <typename Page>
    Page &OpenPage(PageHost::Slot slot, PageHost::PageMaker make, sharedsource::IPrompts *prompts = nullptr)
    {
        m_host = std::make_unique<PageHost>(slot, std::move(make), m_log);
        m_host->Open(prompts);
        return m_host->PageAs<Page>();
    }

    std::shared_ptr<CallLog> m_log = std::make_shared<CallLog>();
    std::unique_ptr<PageHost> m_host;
};

} // namespace testsupport
