/*
 * Declares the Indexer page's dialog id, the ids of its fifteen controls, numbered 1401 to 1415,
 * and the function that builds its template.
 */
#pragma once

// The Indexer page: its template and the ids of its controls.

#include "resources/templates/common.h"

namespace resources {

constexpr std::uint16_t IDD_INDEXER = 3401;
constexpr int IDC_TRIGGER_TEXT = 1401;
constexpr int IDC_TRIGGER_BUTTON = 1402;
constexpr int IDC_IDLE_TIME_LABEL = 1403;
constexpr int IDC_IDLE_TIME = 1404;
constexpr int IDC_FILE_TIMEOUT = 1405;
constexpr int IDC_SCHEDULE_GROUP = 1406;
constexpr int IDC_RECURRENCE_LABEL = 1407;
constexpr int IDC_RECURRENCE = 1408;
constexpr int IDC_START_TIME_LABEL = 1409;
constexpr int IDC_START_TIME = 1410;
constexpr int IDC_WEEKDAY_LABEL = 1411;
constexpr int IDC_WEEKDAY = 1412;
constexpr int IDC_NEVER_HINT = 1413;
constexpr int IDC_START_NOW_HINT = 1414;
constexpr int IDC_START_NOW = 1415;

sharedsource::DialogTemplate IndexerTemplate();
// Pairs the dialog id IDD_INDEXER with a pointer to IndexerTemplate, so one constant carries both
// the id and the way to build the template.
inline constexpr sharedsource::TemplateRef kIndexerTemplate{IDD_INDEXER, &IndexerTemplate};

} // namespace resources
