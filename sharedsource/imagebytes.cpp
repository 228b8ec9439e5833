#include "sharedsource/imagebytes.h"

#include <QBuffer>
#include <QImageReader>

namespace sharedsource {

namespace {

// Icons come in sizes up to 256 pixels; anything far beyond is no icon, and
// is refused before its pixels are allocated.
constexpr int kLargestSide = 1024;
// For formats that do not tell their size before reading, in megabytes.
constexpr int kAllocationLimit = 16;

bool TooLarge(QSize size)
{
    return size.width() > kLargestSide || size.height() > kLargestSide;
}

} // namespace

QPixmap ImageFromBytes(const QByteArray &bytes, QSize size, qreal devicePixelRatio)
{
    if (bytes.isEmpty() || size.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimit);
    if (TooLarge(reader.size()))
        return {};
    const QImage image = reader.read();
    if (image.isNull() || TooLarge(image.size()))
        return {};
    QPixmap pixmap =
        QPixmap::fromImage(image.scaled(size * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace sharedsource
