#pragma once

// What the host gives each of the module's windows: its dialog font and its
// help. (The service object's host settings add the wait flag.)

#include "sharedsource/help.h"
#include "sorvik/logfont.h"

#include <optional>

namespace sharedsource {

struct WindowSettings
{
    std::optional<LOGFONTW> font; // none: a template keeps its size in the fallback face
    HelpTarget help;
};

} // namespace sharedsource
