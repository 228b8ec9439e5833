#pragma once

// The Indexer page of the properties dialog: when the server indexes (the
// idle time before indexing, the schedule), how long it may read one file,
// what triggers automatic indexing, and a request to index at once. Values
// are read when the page loads and written to the configuration editor when
// the dialog saves its pages; only what the user changed is written, and
// the schedule whenever anything changed.

#include "pages/integerinput.h"
#include "pages/propertypage.h"
#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

#include <QTime>

class QComboBox;
class QTimeEdit;

namespace sharedsource {
class ToSpinEdit;
}

namespace pages {

class CCrawlerDlg final : public CPropertyPage
{
    Q_OBJECT

public:
    static constexpr std::uint32_t kMaxIdleTime = 9999;
    static constexpr std::uint32_t kMinFileTimeout = 5;
    static constexpr std::uint32_t kMaxFileTimeout = 9999;

    // Font, help and prompts come from the window around the page.
    CCrawlerDlg(cv::krn::RefPtr<cv::rovo::IConfigurationView> view,
                cv::krn::RefPtr<cv::rovo::IConfigurationEditor> editor, QWidget *parent = nullptr);

    std::int32_t Reload() override;
    // Refuses a time-out per file or an idle time out of range (after
    // saying so) with cv::vek::com::cErrCode 21; failures of the editor go
    // to the dialog, which reports them.
    bool SavePage() override;
    bool CanLeavePage() override;

    // "Start Now": the server indexes once the dialog's commit is through.
    void OnStartNow();
    // "...": the triggers dialog.
    void OnChooseTrigger();

    bool OnInitDialog() override;

protected:
    bool DataExchange(bool save) override;

private:
    // What the page shows; the recurrence and the weekday are list positions,
    // -1 for none.
    struct Values
    {
        IntegerInput idleTime;
        IntegerInput fileTimeout;
        int recurrence = -1;
        QTime startTime;
        int weekday = -1;
        std::int32_t trigger = 0;
    };

    void OnRecurrenceChosen(int index);
    void OnWeekdayChosen(int index);
    // Shows the controls the recurrence needs and hides the others.
    void ShowRecurrenceControls(int recurrence);
    void ShowTrigger();
    bool IdleTimeAccepted();
    bool FileTimeoutAccepted();

    sharedsource::ToSpinEdit &IdleTimeEdit() const;
    sharedsource::ToSpinEdit &FileTimeoutEdit() const;
    QComboBox &RecurrenceList() const;
    QComboBox &WeekdayList() const;
    QTimeEdit &StartTimePicker() const;

    cv::krn::RefPtr<cv::rovo::IConfigurationView> m_view;
    cv::krn::RefPtr<cv::rovo::IConfigurationEditor> m_editor;
    Values m_loaded;
    Values m_edited;
    // The schedule as loaded: the kind is written back unless the user
    // chose another recurrence; the date changes with the weekday chosen.
    std::int32_t m_kind = cv::rovo::kScheduleNever;
    cv::rovo::CalendarTime m_workingDate{};
    bool m_changed = false;
};

} // namespace pages
