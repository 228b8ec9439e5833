#pragma once

// Images that depend on the screen resolution come in three sets.

#include <QList>
#include <QPixmap>
#include <QString>

class QWidget;

namespace sharedsource {

enum class ImageSet
{
    Normal, // below 132 dots per inch
    Large,  // below 168
    Huge,   // otherwise
};

ImageSet ImageSetForDpi(int dotsPerInch);
// The set for a window: by the dots per inch of the screen's own pixels,
// which with Qt's scaling are the logical ones times the pixel ratio.
ImageSet ImageSetFor(qreal logicalDotsPerInch, qreal devicePixelRatio);
// 1, 1.5 or 2: the set's size against the 96-dpi one.
qreal ScaleOf(ImageSet set);
// ":/sorvik/images/<name>_<96|144|192>.png".
QString ImagePath(const QString &name, ImageSet set);
QPixmap LoadImage(const QString &name, int dotsPerInch);
// The image in the set for window's screen, with the pixel ratio that draws
// it as large as the window's text around it: sharp at every resolution.
QPixmap LoadImage(const QString &name, const QWidget &window);

// Splits a horizontal strip of count equally wide images.
QList<QPixmap> SplitImageStrip(const QPixmap &strip, int count);

} // namespace sharedsource
