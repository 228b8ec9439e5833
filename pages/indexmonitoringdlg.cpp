/*
 * Modal dialog choosing between no trigger (0) and indexing on file changes (1). It starts from
 * the trigger passed in, updates the explanation label as each radio button is clicked, and copies
 * the buttons into m_trigger only when DataExchange saves.
 */
#include "pages/indexmonitoringdlg.h"

#include "resources/strings.h"
#include "resources/templates/indexmonitoring.h"
#include "sharedsource/imageset.h"

#include <QLabel>
#include <QRadioButton>

namespace pages {

using resources::LoadString;
using resources::Str;

CIndexMonitoringDlg::CIndexMonitoringDlg(std::int32_t trigger, QWidget *parent)
    : ToBaseDlg(resources::kIndexMonitoringTemplate, parent), m_trigger(trigger)
{
    SetHelpTopic(kHelpTopic);
    using namespace resources;
    AddConstraint(IDC_TRIGGER_NONE, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_TRIGGER_FILE_CHANGES, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddConstraint(IDC_TRIGGER_EXPLANATION, NSFlexExpandRight, NSFlexVerticallyFixed);
    AddStandardButtonConstraints();
}

QRadioButton &CIndexMonitoringDlg::Radio(int id) const
{
    return sharedsource::GetControl<QRadioButton>(this, id);
}

bool CIndexMonitoringDlg::OnInitDialog()
{
    ToBaseDlg::OnInitDialog();
    setWindowIcon(sharedsource::LoadImage(QStringLiteral("application"), *this));
    // The explanation follows the buttons at once; the trigger only at OK.
    const auto follow = [this](int id, std::int32_t trigger) {
        connect(&Radio(id), &QRadioButton::clicked, this, [this, trigger] { ShowExplanation(trigger); });
    };
    follow(resources::IDC_TRIGGER_NONE, 0);
    follow(resources::IDC_TRIGGER_FILE_CHANGES, 1);
    // The explanation matches the starting trigger before any click.
    ShowExplanation(m_trigger);
    DataExchange(false);
    return true;
}

bool CIndexMonitoringDlg::DataExchange(bool save)
{
    if (save) {
        // Saving gives exactly 1 or 0; loading checks the file-changes button for any nonzero
        // trigger.
        m_trigger = Radio(resources::IDC_TRIGGER_FILE_CHANGES).isChecked() ? 1 : 0;
    } else {
        Radio(resources::IDC_TRIGGER_NONE).setChecked(m_trigger == 0);
        Radio(resources::IDC_TRIGGER_FILE_CHANGES).setChecked(m_trigger != 0);
    }
    return true;
}

void CIndexMonitoringDlg::ShowExplanation(std::int32_t trigger)
{
    // Only trigger 1 gets the immediate explanation; every other value gets the schedule one.
    sharedsource::GetControl<QLabel>(this, resources::IDC_TRIGGER_EXPLANATION)
        .setText(LoadString(trigger == 1 ? Str::TriggerImmediateExplanation : Str::TriggerScheduleExplanation));
}

} // namespace pages
