#pragma once

// The reset dialog ("Reset My Sorvik"): its template and the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_RESET_SORVIK = 2301;
constexpr int IDC_RESET_GROUP = 1601;
constexpr int IDC_RESET_INDEX_AND_CONFIGURATION = 1602;
constexpr int IDC_RESET_INDEX = 1603;
constexpr int IDC_RESET_TIMEOUT_FILES = 1604;
constexpr int IDC_RESET_FAILED_FILES = 1605;

sharedsource::DialogTemplate ResetSorvikTemplate();
inline constexpr sharedsource::TemplateRef kResetSorvikTemplate{IDD_RESET_SORVIK, &ResetSorvikTemplate};

} // namespace resources
