/*
 * Picks one of three image sets from a screen's physical dots per inch and loads images by name
 * from resources in that set, optionally carrying a window's pixel ratio. A strip of images loaded
 * this way can be cut into equal pieces.
 */
#include "sharedsource/imageset.h"

#include <QWidget>

#include <cmath>

namespace sharedsource {

// Examples: 96 gives Normal, 144 Large and 192 Huge; each bound lies halfway between two set
// resolutions.
ImageSet ImageSetForDpi(int dotsPerInch)
{
    if (dotsPerInch < 132)
        return ImageSet::Normal;
    if (dotsPerInch < 168)
        return ImageSet::Large;
    return ImageSet::Huge;
}

ImageSet ImageSetFor(qreal logicalDotsPerInch, qreal devicePixelRatio)
{
    return ImageSetForDpi(int(std::lround(logicalDotsPerInch * devicePixelRatio)));
}

qreal ScaleOf(ImageSet set)
{
    return set == ImageSet::Normal ? 1.0 : set == ImageSet::Large ? 1.5 : 2.0;
}

QString ImagePath(const QString &name, ImageSet set)
{
    const int resolution = set == ImageSet::Normal ? 96 : set == ImageSet::Large ? 144 : 192;
    return QStringLiteral(":/sorvik/images/%1_%2.png").arg(name).arg(resolution);
}

QPixmap LoadImage(const QString &name, int dotsPerInch)
{
    return QPixmap(ImagePath(name, ImageSetForDpi(dotsPerInch)));
}

QPixmap LoadImage(const QString &name, const QWidget &window)
{
    const qreal dpi = window.logicalDpiY();
    const ImageSet set = ImageSetFor(dpi, window.devicePixelRatioF());
    // Example: logical 96 dpi at ratio 1.5 gives 144, the Large set, and a pixmap ratio of 1.5, so
    // a 24-pixel image draws 16 logical pixels wide.
    QPixmap image(ImagePath(name, set));
    // Scaled by Qt, the larger sets stand for the 96-dpi image in more
    // pixels; unscaled, each set is drawn pixel for pixel.
    if (window.devicePixelRatioF() > 1.0)
        image.setDevicePixelRatio(ScaleOf(set) * 96.0 / dpi);
    return image;
}

QList<QPixmap> SplitImageStrip(const QPixmap &strip, int count)
{
    QList<QPixmap> images;
    if (count <= 0 || strip.isNull())
        return images;
    // Integer division: leftover pixels at the right end belong to no piece, and each piece keeps
    // the strip's pixel ratio.
    const int width = strip.width() / count;
    for (int i = 0; i < count; ++i) {
        QPixmap image = strip.copy(i * width, 0, width, strip.height());
        image.setDevicePixelRatio(strip.devicePixelRatio());
        images << image;
    }
    return images;
}

} // namespace sharedsource
