#pragma once

// The Add/Edit Search Area dialog: its template and the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_ADD_SEARCH_AREA = 3301;
constexpr int IDC_ALIAS_LABEL = 1001;
constexpr int IDC_ALIAS = 1002;
constexpr int IDC_PATH_LABEL = 1003;
constexpr int IDC_PATH = 1004;
constexpr int IDC_BROWSE = 1005;

sharedsource::DialogTemplate AddSearchAreaTemplate();
inline constexpr sharedsource::TemplateRef kAddSearchAreaTemplate{IDD_ADD_SEARCH_AREA, &AddSearchAreaTemplate};

} // namespace resources
