#pragma once

// What the module's dialog templates have in common: the template face
// (the host's dialog font replaces it at run time), the standard buttons'
// ids and their row.

#include "sharedsource/dialogtemplate.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace resources {

using sharedsource::IDCANCEL;
using sharedsource::IDHELP;
using sharedsource::IDOK;

// An empty template in the module's face at 8 points; size in dialog units.
sharedsource::DialogTemplate NewTemplate(std::uint16_t id, QSize size, const QString &title = {});

// OK (the default button), Cancel and "&Help" in a row from (left, top).
void AddStandardButtons(sharedsource::DialogTemplate &dialog, int top, int left);

} // namespace resources
