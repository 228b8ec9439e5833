#pragma once

// The Advanced page: its template and the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_ADVANCED = 3601;
constexpr int IDC_INDEX_LOCATION_LABEL = 1501;
constexpr int IDC_INDEX_LOCATION = 1502;
constexpr int IDC_INDEX_LOCATION_BROWSE = 1503;
constexpr int IDC_TIMEOUTS_GROUP = 1504;
constexpr int IDC_BROWSE_TIMEOUT_LABEL = 1505;
constexpr int IDC_BROWSE_TIMEOUT = 1506;
constexpr int IDC_QUERY_TIMEOUT_LABEL = 1507;
constexpr int IDC_QUERY_TIMEOUT = 1508;

sharedsource::DialogTemplate AdvancedTemplate();
inline constexpr sharedsource::TemplateRef kAdvancedTemplate{IDD_ADVANCED, &AdvancedTemplate};

} // namespace resources
