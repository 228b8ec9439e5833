#pragma once

// The wait window that follows the server after a commit: its template and
// the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_WAIT = 4401;
constexpr int IDC_WAIT_PLACEHOLDER = 1401;
constexpr int IDC_WAIT_ANIMATION = 1402;

sharedsource::DialogTemplate WaitTemplate();
inline constexpr sharedsource::TemplateRef kWaitTemplate{IDD_WAIT, &WaitTemplate};

} // namespace resources
