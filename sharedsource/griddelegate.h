#pragma once

// How the cells of a grid are drawn and edited. A cell whose model offers
// entries (kGridChoicesRole) is a drop-down list: its edit role holds the
// value, the current cell shows a drop-down button, and editing it opens a
// combo box whose pick is stored at once. The current cell keeps a dotted
// frame while neither the grid nor its editor has the focus.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStyledItemDelegate>

namespace sharedsource {

struct GridChoice
{
    QString label;
    int value = 0;
};
using GridChoices = QList<GridChoice>;

// The entries of a drop-down cell, as GridChoices.
constexpr int kGridChoicesRole = Qt::UserRole + 0x6d1;

class ToGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ToGridDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    void PaintDropDown(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace sharedsource

Q_DECLARE_METATYPE(sharedsource::GridChoice)
