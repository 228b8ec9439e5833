/*
 * Small helpers for the Sorvik dialogs: the window icon for a host that does not wait, a display
 * name that falls back to a fixed string, and the start of the wait window after a commit.
 */
#include "optimize/sorvikdialogframe.h"

#include "optimize/optimizecustompropswaitdlg.h"
#include "resources/strings.h"
#include "serverlibs/sorvikcalls.h"
#include "sharedsource/imageset.h"
#include "sorvik/wstringqt.h"

namespace cv::vek::rovo::optimize {

void ShowModuleIcon(QWidget &window, std::int32_t waitFlag)
{
    if (waitFlag == 0)
        window.setWindowIcon(sharedsource::LoadImage(QStringLiteral("application"), window));
}

QString DisplayName(const QString &name)
{
    return name.isEmpty() ? resources::LoadString(resources::Str::MySorvik) : name;
}

QString DisplayName(cv::rovo::ISorvik *sorvik)
{
    // A null Sorvik becomes an empty name, which the other overload turns into the fallback text.
    return DisplayName(sorvik ? krn::ToQString(serverlibs::SorvikName(*sorvik)) : QString());
}

bool FollowTheServer(krn::RefPtr<cv::rovo::IIndexManager> indexManager, std::int32_t waitFlag, const QString &title,
                     const CNSFlexDialog &owner)
{
    // Nothing to follow without a wait flag or an index manager; only the owner's font is passed
    // on to the wait window.
    if (waitFlag == 0 || !indexManager)
        return false;
    sharedsource::WindowSettings host;
    host.font = owner.HostFont();
    return COptimizeCustomPropsWaitDlg::Open(std::move(indexManager), title, host);
}

} // namespace cv::vek::rovo::optimize
