#pragma once

// One of the module's pages inside the real properties dialog, on the local
// Sorvik of the reference store behind spies, its boxes answered by script.

#include "resources/strings.h"
#include "scriptedprompts.h"
#include "sharedsource/spinedit.h"
#include "support/pagehost.h"
#include "support/referencestore.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace pagestest {

// The box that refuses a number out of range, as ScriptedPrompts::Lines shows it.
inline std::string RangeBox(resources::Str text, const char *minimum, const char *maximum)
{
    return uitest::BoxLine(
        resources::LoadString(resources::Str::IncorrectParameter),
        resources::FormatString(text, {QString::fromLatin1(minimum), QString::fromLatin1(maximum)}), "error", "ok");
}

template <typename Page, testsupport::PageHost::Slot kSlot>
class PageOnTheStore : public testsupport::ReferenceStore
{
protected:
    void SetUp() override
    {
        ReferenceStore::SetUp();
        uitest::Application();
    }
    void TearDown() override
    {
        m_host.reset();
        uitest::ExpectNoWindowsLeft();
        ReferenceStore::TearDown();
    }

    // Commits a configuration for the page to load.
    static void Store(const std::function<void(cv::rovo::IConfigurationEditor &, std::int32_t *)> &edit)
    {
        const auto config = Open();
        std::int32_t status = 0;
        edit(*config.editor, &status);
        ASSERT_EQ(status, 0);
        cv::vek::rovo::serverlibs::Commit(*config.editor);
    }

    // Opens the dialog with the page shown.
    Page &OpenPage()
    {
        m_host = std::make_unique<testsupport::PageHost>(
            kSlot,
            [](const testsupport::PageHost::Services &services, QWidget *parent) {
                return std::make_unique<Page>(services.view, services.editor, parent);
            },
            m_log);
        m_host->Open(&m_prompts);
        Page &page = ThePage();
        m_host->Frame().Tabs().setCurrentWidget(&page);
        return page;
    }
    Page &ThePage() const { return m_host->template PageAs<Page>(); }

    template <typename Widget>
    Widget &Control(int id) const
    {
        return sharedsource::GetControl<Widget>(&ThePage(), id);
    }
    sharedsource::ToSpinEdit &Spin(int id) const { return Control<sharedsource::ToSpinEdit>(id); }
    static void Type(sharedsource::ToSpinEdit &spin, const QString &text)
    {
        spin.Edit().selectAll();
        if (text.isEmpty())
            spin.Edit().del();
        QTest::keyClicks(&spin.Edit(), text);
    }
    // Presses one of the dialog's own buttons (OK, Cancel).
    void Press(int button) const
    {
        sharedsource::GetControl<QAbstractButton>(&m_host->Frame(), button).click();
    }

    std::shared_ptr<testsupport::CallLog> m_log = std::make_shared<testsupport::CallLog>();
    uitest::ScriptedPrompts m_prompts;
    std::unique_ptr<testsupport::PageHost> m_host;
};

} // namespace pagestest
