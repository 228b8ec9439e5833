#pragma once

// What the properties dialog and the Optimize Custom Properties dialog share
// as dialogs about one Sorvik: the module's icon for a host that does not
// wait for the server, the Sorvik's display name for the title, the help
// topic of their error panel, and the wait window that follows the server
// after a commit.

#include "sorvik/refcounted.h"
#include "sorvik/rovoapi.h"

#include <QString>

#include <cstdint>

class CNSFlexDialog;
class QWidget;

namespace cv::vek::rovo::optimize {

inline constexpr char16_t kErrorHelpTopic[] = u"ROAM_SEARCH_CONFIGURE_ERROR_DIALOG";

// The module's application icon as the window's icon, for a host that does
// not wait for the server (wait flag 0); any other host shows its own.
void ShowModuleIcon(QWidget &window, std::int32_t waitFlag);

// name, or "My Sorvik" when it is empty.
QString DisplayName(const QString &name);
// The display name of sorvik (library failures raise), or "My Sorvik"
// without a Sorvik object or a name.
QString DisplayName(cv::rovo::ISorvik *sorvik);

// With a non-zero wait flag and an index manager: the wait window, without
// a parent and in owner's host font, shows title until the server has
// applied what was committed. False when no window was opened.
bool FollowTheServer(krn::RefPtr<cv::rovo::IIndexManager> indexManager, std::int32_t waitFlag, const QString &title,
                     const CNSFlexDialog &owner);

} // namespace cv::vek::rovo::optimize
