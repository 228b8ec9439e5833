#pragma once

// A list in report view: rows of columns, whole rows selected, and an
// optional state image in front of each row (a check box drawn from the
// dialog's own images, numbered by state; state 0 shows none). A screen
// reader reads a row as checked or not by the states the page calls ticked.
// The list changes no state itself: a click on a state image and Space are
// signals the page decides on. In single-selection mode the current row is always
// the selected one.

#include <QList>
#include <QPixmap>
#include <QTreeWidget>

namespace sharedsource {

class ToReportList final : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ToReportList(QWidget *parent = nullptr);

    void SetColumns(const QStringList &titles);
    // Image i stands for state i; state 0 never shows an image. The images
    // of tickedStates show a ticked box.
    void SetStateImages(const QList<QPixmap> &images, const QList<int> &tickedStates = {});
    void SetState(QTreeWidgetItem &item, int state);
    static int State(const QTreeWidgetItem &item);
    // Where the state image of a row is drawn, in viewport coordinates.
    QRect StateImageRect(const QTreeWidgetItem &item) const;

    // Every column as wide as its title and its widest text.
    void FitColumns();
    QList<QTreeWidgetItem *> Rows() const;
    int RowOf(const QTreeWidgetItem *item) const { return indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)); }
    void SelectRow(int row);

signals:
    // The user clicked the state image of item.
    void stateImageClicked(QTreeWidgetItem *item);
    // The user pressed Space in a list that shows state images.
    void spacePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The second click of a double click on a state image is a click of its own.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int StateImageWidth() const;
    // Emits stateImageClicked when event hits a state image; true then.
    bool ClickedStateImage(const QMouseEvent &event);

    QList<QPixmap> m_stateImages;
    QList<int> m_tickedStates;
};

} // namespace sharedsource
