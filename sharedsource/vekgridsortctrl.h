#pragma once

// The header of a grid whose column titles are sort buttons: a click on a
// title asks for a sort by that column, and the column sorted last shows an
// arrow for its direction. The arrows are the image set "sortarrows" (up,
// then down, in one strip, white standing for transparent) in the size that
// fits the screen: 9, 14 or 18 pixels wide. Without buttons the titles are
// plain text that takes no clicks and shows no arrow.

#include <QHeaderView>
#include <QPixmap>

namespace sharedsource {

class CVekGridSortCtrl final : public QHeaderView
{
    Q_OBJECT

public:
    explicit CVekGridSortCtrl(QWidget *parent = nullptr);

    void SetSortButtons(bool enabled);
    bool HasSortButtons() const { return m_buttons; }
    // The arrow of the column sorted last: up when ascending.
    void SetSortArrow(int column, bool ascending);
    int ArrowColumn() const { return m_arrowColumn; }
    bool ArrowAscending() const { return m_ascending; }
    // The arrow as drawn; null without buttons or on another column.
    QPixmap ArrowOf(int column) const;

signals:
    void sortButtonClicked(int column);
    // The user let go of the border of column, which is now width wide.
    void columnDragged(int column, int width);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void LoadArrows();

    bool m_buttons = false;
    int m_arrowColumn = -1;
    bool m_ascending = true;
    QPixmap m_up;
    QPixmap m_down;
    bool m_pressed = false;
    int m_draggedColumn = -1;
    int m_draggedWidth = 0;
};

} // namespace sharedsource
