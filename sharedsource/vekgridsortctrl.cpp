/*
 * A horizontal header view turns section clicks into sort requests only while sort buttons are on,
 * and paints a direction arrow at the right end of one column's section. The up and down arrows
 * are loaded once in the constructor from a two-image strip at the widget's vertical logical DPI,
 * with pure white pixels made transparent. A mouse press and its release bracket a column resize:
 * while the left button is held, sectionResized records the last column and width, and the release
 * emits columnDragged once with them. SetSortButtons and SetSortArrow only store state and
 * repaint, and ArrowOf alone decides which pixmap paintSection draws.
 */
#include "sharedsource/vekgridsortctrl.h"

#include "sharedsource/imageset.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace sharedsource {

namespace {

// Gap in logical pixels between the arrow's right edge and the section's right edge.
constexpr int kArrowMargin = 4;

// White is the arrows' mask colour: it stands for transparent.
QPixmap Masked(const QPixmap &image)
{
    // ARGB32 gives every pixel a fixed 32-bit layout, so each scan line can be read as QRgb values
    // and a pixel cleared to fully transparent by writing 0.
    QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Alpha is masked off, so any pixel whose RGB is exactly white turns transparent
            // whatever its alpha was; near-white pixels stay as they are.
            if ((line[x] & 0xffffffu) == 0xffffffu)
                line[x] = 0;
        }
    }
    QPixmap masked = QPixmap::fromImage(pixels);
    // fromImage gives a ratio of 1; copying the source's ratio keeps a high-DPI arrow drawn at its
    // logical size.
    masked.setDevicePixelRatio(image.devicePixelRatio());
    return masked;
}

} // namespace

CVekGridSortCtrl::CVekGridSortCtrl(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This checks m_buttons again, so a click emits nothing while buttons are off even if sections
    // were made clickable by another call.
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_buttons)
            emit sortButtonClicked(column);
    });
    // Only resizes during a left-button press are recorded; resizes made in code between presses
    // leave m_draggedColumn at -1, so a release reports nothing for them.
    connect(this, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_pressed) {
            m_draggedColumn = column;
            m_draggedWidth = width;
        }
    });
    LoadArrows();
}

void CVekGridSortCtrl::LoadArrows()
{
    const QList<QPixmap> arrows = SplitImageStrip(LoadImage(QStringLiteral("sortarrows"), logicalDpiY()), 2);
    // If the set fails to load or split, both arrows stay null, and paintSection then draws no
    // arrow.
    if (arrows.size() == 2) {
        m_up = Masked(arrows[0]);
        m_down = Masked(arrows[1]);
    }
}

void CVekGridSortCtrl::SetSortButtons(bool enabled)
{
    m_buttons = enabled;
    setSectionsClickable(enabled);
    viewport()->update();
}

void CVekGridSortCtrl::SetSortArrow(int column, bool ascending)
{
    m_arrowColumn = column;
    m_ascending = ascending;
    viewport()->update();
}

QPixmap CVekGridSortCtrl::ArrowOf(int column) const
{
    // Example: with buttons on, arrow column 3 and ascending false, ArrowOf(3) is m_down and
    // ArrowOf(2) is a null pixmap.
    if (!m_buttons || column != m_arrowColumn)
        return {};
    return m_ascending ? m_up : m_down;
}

void CVekGridSortCtrl::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The header's own drawing leaves the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QPixmap arrow = ArrowOf(logicalIndex);
    if (arrow.isNull())
        return;
    // Dividing by the device pixel ratio gives the logical size: a 36-pixel strip image at ratio 2
    // takes 18 logical pixels.
    const QSize size = arrow.size() / arrow.devicePixelRatio();
    // Right-aligned inside the margin and centred vertically, one pixel low. Example: right edge
    // 99 and an arrow 9 wide give a left edge of 99 - 4 - 9 = 86.
    const QRect target(rect.right() - kArrowMargin - size.width(), rect.center().y() - size.height() / 2 + 1,
                       size.width(), size.height());
    // A section too narrow to hold the arrow right of its left edge shows no arrow, so the arrow
    // never spills over the title's start.
    if (target.left() > rect.left())
        painter->drawPixmap(target, arrow);
}

void CVekGridSortCtrl::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears m_pressed so its resizes go unreported; the column is reset before
    // the base class can start a resize.
    m_pressed = event->button() == Qt::LeftButton;
    m_draggedColumn = -1;
    QHeaderView::mousePressEvent(event);
}

void CVekGridSortCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class runs first, while m_pressed is still set, so any resize it reports on release
    // is still recorded.
    QHeaderView::mouseReleaseEvent(event);
    const int column = m_draggedColumn;
    m_pressed = false;
    m_draggedColumn = -1;
    // A press and release with no resize between them leaves -1 and emits nothing; otherwise the
    // width is the last one recorded during the press.
    if (column >= 0)
        emit columnDragged(column, m_draggedWidth);
}

} // namespace sharedsource
