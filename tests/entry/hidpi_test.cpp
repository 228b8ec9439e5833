// The gallery on a screen that Qt scales by 2, as on a 192-dpi display:
// each picture has twice the pixels of the window, and images come from the
// 192-dpi set, drawn as large as at 96 dpi.

#include "entry/dialoggallery.h"
#include "referencesorvik.h"
#include "resources/templates/addsearcharea.h"
#include "sharedsource/dialogtemplate.h"
#include "sharedsource/imageset.h"
#include "sharedsource/toolbar.h"
#include "support/tempdir.h"
#include "uitest.h"

#include <QDir>
#include <QImage>
#include <QToolButton>

#include <map>

namespace cv::vek::rovo::testing {
namespace {

// Fixture that obtains the test application before the reference store's own set-up runs.
class ScaledGallery : public ReferenceSorvik
{
protected:
    void SetUp() override
    {
        uitest::Application();
        ReferenceSorvik::SetUp();
    }
};

// Reads the named image from the given set and converts it to the format Drawn produces, so
// equality compares pixels rather than storage formats.
QImage Image(const QString &name, sharedsource::ImageSet set)
{
    return QImage(sharedsource::ImagePath(name, set)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Renders the icon at its logical size times the ratio: a 16 by 16 icon at ratio 2 gives a 32 by
// 32 image.
QImage Drawn(const QToolButton &button, qreal ratio)
{
    return button.icon().pixmap(button.iconSize(), ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(ScaledGallery, PicturesHaveTheScreensPixelsAndImagesTheMatchingSet)
{
    const qreal ratio = uitest::Application().devicePixelRatio();
    // Below ratio 2 the expected pixel counts cannot hold, so the test is skipped rather than
    // failed.
    if (ratio < 2.0)
        GTEST_SKIP() << "needs a screen scaled by 2 (QT_SCALE_FACTOR=2; ctest runs it so as entry_hidpi_tests)";
    const testsupport::TempDir folder;
    std::map<QString, QSize> windows;
    int toolBars = 0;
    RenderDialogGallery(QString::fromStdString(folder.path().string()), nullptr,
                        [&](QWidget &window, const QString &file) {
                            windows[file] = window.size();
                            if (file == QLatin1String("add-search-area.png")) {
                                const auto &browse = sharedsource::GetControl<QToolButton>(&window, resources::IDC_BROWSE);
                                EXPECT_EQ(browse.iconSize(), QSize(16, 16)) << "as large as at 96 dpi";
                                // The icon drawn at the screen's ratio must equal the Huge set's
                                // image pixel for pixel.
                                EXPECT_EQ(Drawn(browse, ratio), Image(QStringLiteral("browse"), sharedsource::ImageSet::Huge));
                            }
                            for (const sharedsource::ToToolBar *bar : window.findChildren<sharedsource::ToToolBar *>()) {
                                // The height stays in logical pixels: 22 at any ratio.
                                EXPECT_EQ(bar->ButtonSize().height(), 16 + 6) << "images of 16 logical pixels";
                                ++toolBars;
                            }
                        });
    ASSERT_GE(windows.size(), 20u);
    EXPECT_GT(toolBars, 0);
    for (const auto &[file, size] : windows) {
        const QImage picture(QDir(QString::fromStdString(folder.path().string())).filePath(file));
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        // Width exactly doubles, e.g. 300 to 600; height only has to exceed double because the
        // picture adds the title bar above the window.
        EXPECT_EQ(picture.width(), size.width() * 2) << file.toStdString();
        EXPECT_GT(picture.height(), size.height() * 2) << file.toStdString() << ": the window under its title bar";
    }
    uitest::ExpectNoWindowsLeft();
}

} // namespace
} // namespace cv::vek::rovo::testing
