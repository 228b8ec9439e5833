#pragma once

// The Search Areas page: its template, the ids of its controls, and the
// commands of its toolbar and of its tree's context menu.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_SEARCH_AREAS = 3101;
constexpr int IDC_SEARCH_AREA_TREE = 1301;
constexpr int IDC_SEARCH_AREAS_TOOLBAR = 1302; // the placeholder the toolbar is placed by

constexpr int ID_ADD_SEARCH_AREA = 32771;
constexpr int ID_EXCLUDE_SUBFOLDER = 32772;
constexpr int ID_REMOVE_SEARCH_AREA = 32773;
constexpr int ID_SEARCH_AREA_UP = 32774;
constexpr int ID_SEARCH_AREA_DOWN = 32775;
constexpr int ID_RENAME_SEARCH_AREA = 32776;
constexpr int ID_EXPLORE_FOLDER = 32777;

sharedsource::DialogTemplate SearchAreasTemplate();
inline constexpr sharedsource::TemplateRef kSearchAreasTemplate{IDD_SEARCH_AREAS, &SearchAreasTemplate};

} // namespace resources
