#pragma once

// Images that arrive as the bytes of an image file (a Parselet's icon from
// the catalogue), read in memory in any format Qt reads.

#include <QByteArray>
#include <QPixmap>
#include <QSize>

namespace sharedsource {

// The image scaled to size (in pixels of devicePixelRatio device pixels,
// so it stays sharp on a scaled screen); null when the bytes are empty,
// hold no image, or an image too large to be an icon.
QPixmap ImageFromBytes(const QByteArray &bytes, QSize size, qreal devicePixelRatio = 1.0);

} // namespace sharedsource
