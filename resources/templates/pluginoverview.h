#pragma once

// The Parselets page: its template, the ids of its controls, and the
// commands of its toolbar.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_PLUGIN_OVERVIEW = 3701;
constexpr int IDC_PARSELET_LIST = 1701;
constexpr int IDC_PARSELETS_TOOLBAR = 1702; // the placeholder the toolbar is placed by

constexpr int ID_SELECT_ALL_PARSELETS = 32801;
constexpr int ID_DESELECT_ALL_PARSELETS = 32802;
constexpr int ID_REINDEX_PARSELET = 32803;

sharedsource::DialogTemplate PluginOverviewTemplate();
inline constexpr sharedsource::TemplateRef kPluginOverviewTemplate{IDD_PLUGIN_OVERVIEW, &PluginOverviewTemplate};

} // namespace resources
