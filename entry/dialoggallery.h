#pragma once

// Every dialog of the module in each of its states, rendered to PNG files
// so that anyone can look at them without a server or a display.

#include "sorvik/logfont.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace cv::vek::rovo {

// Sees each window as it is pictured, before it is drawn to file (a name).
using GalleryVisitor = std::function<void(QWidget &window, const QString &file)>;

// The files written (names only), in order; empty when nothing could be written.
QStringList RenderDialogGallery(const QString &folder, const LOGFONTW *font, const GalleryVisitor &visit = {});

} // namespace cv::vek::rovo
