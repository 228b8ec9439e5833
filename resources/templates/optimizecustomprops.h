#pragma once

// The Optimize Custom Properties dialog and its tab page (one per property
// level): their templates, the ids of their controls and the commands of
// the page's toolbars.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_OPTIMIZE_CUSTOM_PROPS = 4201;
constexpr int IDC_OPTIMIZE_TABS = 4211;
constexpr int IDC_OPTIMIZE_ALL = 4212;
constexpr int IDC_OPTIMIZE_ERROR_TEXT = 4213;
constexpr int IDC_OPTIMIZE_ERROR_CAUSE = 4214; // the error panel's second line
constexpr int IDC_OPTIMIZE_ERROR_ICON = 4215;

constexpr std::uint16_t IDD_OPTIMIZE_CUSTOM_PROPS_TAB = 4202;
constexpr int IDC_OCCURRENCES_TOOLBAR = 4221; // placeholder of the left toolbar
constexpr int IDC_OCCURRENCES_PROGRESS = 4222;
constexpr int IDC_OPTIMIZATION_TOOLBAR = 4223; // placeholder of the right toolbar
constexpr int IDC_CUSTOM_PROPS_GRID = 4224;    // placeholder of the grid

constexpr int ID_MARK_OPTIMIZED = 32801;
constexpr int ID_MARK_NOT_OPTIMIZED = 32802;
constexpr int ID_SHOW_OCCURRENCES = 32803;

sharedsource::DialogTemplate OptimizeCustomPropsTemplate();
inline constexpr sharedsource::TemplateRef kOptimizeCustomPropsTemplate{IDD_OPTIMIZE_CUSTOM_PROPS,
                                                                        &OptimizeCustomPropsTemplate};
sharedsource::DialogTemplate OptimizeCustomPropsTabTemplate();
inline constexpr sharedsource::TemplateRef kOptimizeCustomPropsTabTemplate{IDD_OPTIMIZE_CUSTOM_PROPS_TAB,
                                                                           &OptimizeCustomPropsTabTemplate};

} // namespace resources
