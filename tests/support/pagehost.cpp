/*
 * Hosts one property page inside the properties dialog for UI tests. Factory builds a page only
 * for the slot under test and records the services the dialog gave it. The open function hands the
 * dialog a Sorvik object wrapped by SpyOn with the shared CallLog. Open builds a fresh modeless
 * dialog, waits until it is active, and clears the log, so a test sees only calls made after
 * opening. PageTest sets up the reference store and the application, and on tear-down destroys the
 * host before checking that no window is left.
 */
#include "support/pagehost.h"

#include "serverlibs/opensorvik.h"
#include "serverlibs/searchareas.h"
#include "uitest.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

using cv::vek::rovo::configdialog::IPropertyPageFactory;

class PageHost::Factory final : public IPropertyPageFactory
{
public:
    Factory(PageHost &host, PageMaker make) : m_host(host), m_make(std::move(make)) {}

    std::unique_ptr<pages::CPropertyPage> Create(Slot slot, const Services &services, QWidget *parent) const override
    {
        // Other slots get nullptr, so the dialog makes only the page under test.
        if (slot != m_host.m_slot)
            return nullptr;
        // Kept for PageHost::Commit. Create is const, but it writes through the host reference.
        m_host.m_services = services;
        return m_make(services, parent);
    }

private:
    PageHost &m_host;
    PageMaker m_make;
};

PageHost::PageHost(Slot slot, PageMaker make, std::shared_ptr<CallLog> log)
    : m_slot(slot), m_log(std::move(log)), m_factory(std::make_unique<Factory>(*this, std::move(make)))
{
    // Captures a copy of the shared log pointer, not this.
    m_open = [log = m_log](const cv::krn::WString &connection) {
        return SpyOn(cv::vek::rovo::serverlibs::OpenSorvik(connection).sorvik, log);
    };
}

PageHost::~PageHost()
{
    // The dialog, and the page in it, go before the recorded services are cleared.
    m_dialog.reset();
    m_services = {};
}

PageHost::Dialog &PageHost::Open(sharedsource::IPrompts *prompts, std::int32_t waitFlag,
                                 const cv::krn::WString &connection)
{
    // The old dialog is destroyed before the new one is built.
    m_dialog.reset();
    m_dialog = std::make_unique<Dialog>(connection, waitFlag, nullptr, *m_factory, m_open);
    if (prompts)
        m_dialog->SetPrompts(*prompts);
    EXPECT_EQ(m_dialog->CreateModeless(nullptr), 1);
    m_dialog->move(40, 40);
    QApplication::setActiveWindow(m_dialog.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
    // Clears the calls made while the dialog was opening, so a test sees only the calls that
    // follow.
    m_log->Clear();
    return *m_dialog;
}

PageHost::Dialog &PageHost::Frame() const
{
    if (!m_dialog)
        throw std::logic_error("the page host has not been opened");
    return *m_dialog;
}

pages::CPropertyPage &PageHost::Page() const
{
    pages::CPropertyPage *page = Frame().Page(m_slot);
    if (!page)
        throw std::logic_error("the properties dialog did not make the page under test");
    return *page;
}

void PageHost::Commit() const
{
    if (!m_services.editor)
        throw std::logic_error("the page was made without an editor");
    // Commits through the editor the page was made with, the one Factory::Create recorded.
    cv::vek::rovo::serverlibs::Commit(*m_services.editor);
}

void PageTest::SetUp()
{
    ReferenceStore::SetUp();
    uitest::Application();
}

void PageTest::TearDown()
{
    // The host, and so its dialog, goes before the check, since an open dialog would count as a
    // window left.
    m_host.reset();
    uitest::ExpectNoWindowsLeft();
    ReferenceStore::TearDown();
}

} // namespace testsupport
