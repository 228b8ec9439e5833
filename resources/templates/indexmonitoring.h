#pragma once

// The "Automatic Indexing Triggered By" dialog: its template and the ids of
// its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_INDEX_MONITORING = 3501;
constexpr int IDC_TRIGGER_NONE = 1101;
constexpr int IDC_TRIGGER_FILE_CHANGES = 1102;
constexpr int IDC_TRIGGER_ICON = 1103;
constexpr int IDC_TRIGGER_EXPLANATION = 1104;

sharedsource::DialogTemplate IndexMonitoringTemplate();
inline constexpr sharedsource::TemplateRef kIndexMonitoringTemplate{IDD_INDEX_MONITORING, &IndexMonitoringTemplate};

} // namespace resources
