#pragma once

// The File Extensions page: its template, the ids of its controls, and the
// commands of its toolbar.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_FILE_FILTERS = 4101;
constexpr int IDC_INDEXABLE_LABEL = 1801;
constexpr int IDC_INDEXABLE_EXTENSIONS = 1802;
constexpr int IDC_NON_INDEXABLE_LABEL = 1803;
constexpr int IDC_NON_INDEXABLE_EXTENSIONS = 1804;
constexpr int IDC_PRIORITY_LABEL = 1805;
constexpr int IDC_PARSELET_PRIORITIES = 1806;
constexpr int IDC_PRIORITY_TOOLBAR = 1807; // the placeholder the toolbar is placed by

constexpr int ID_RAISE_PARSELET_PRIORITY = 32811;
constexpr int ID_LOWER_PARSELET_PRIORITY = 32812;

sharedsource::DialogTemplate FileFiltersTemplate();
inline constexpr sharedsource::TemplateRef kFileFiltersTemplate{IDD_FILE_FILTERS, &FileFiltersTemplate};

} // namespace resources
