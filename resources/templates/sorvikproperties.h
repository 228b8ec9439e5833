#pragma once

// The properties dialog's frame: its template and the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_SORVIK_PROPERTIES = 2101;
constexpr int IDC_PROPERTY_TABS = 1201;
constexpr int IDC_IMPORT = 1202;
constexpr int IDC_EXPORT = 1203;
constexpr int IDC_CONFIG_ERROR_TEXT = 1204;
constexpr int IDC_CONFIG_ERROR_ICON = 1205;
constexpr int IDC_CONFIG_ERROR_CAUSE = 1206; // the error panel's second line

sharedsource::DialogTemplate SorvikPropertiesTemplate();
inline constexpr sharedsource::TemplateRef kSorvikPropertiesTemplate{IDD_SORVIK_PROPERTIES, &SorvikPropertiesTemplate};

} // namespace resources
