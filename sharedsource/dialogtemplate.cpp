/*
 * Builds a Qt dialog from a DialogTemplate. Dialog units are turned into pixels from the
 * template's font. Each entry becomes a direct child widget of its kind, carrying its id, tool
 * tip, state and geometry. A label is made the buddy of the control after it, and that control
 * takes the label's text as its accessible name. Once everything is placed, push buttons are
 * widened where their text needs more room. FindControl finds a control again by its id property,
 * ThrowControlError reports a control that is missing or of the wrong type, and DroppedHeight
 * gives the list height a combo box's template asked for.
 */
#include "sharedsource/dialogtemplate.h"

#include "sharedsource/accessibility.h"
#include "sharedsource/animation.h"
#include "sharedsource/currentitemselection.h"
#include "sharedsource/imageset.h"
#include "sharedsource/reportlist.h"
#include "sharedsource/spinedit.h"
#include "sharedsource/tabctrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace sharedsource {

namespace {

int MulDiv(int value, int numerator, int denominator)
{
    // Computes value × numerator / denominator rounded half away from zero, in 64 bits so that the
    // product of two ints cannot overflow. For example, MulDiv(7, 6, 4) = (42 + 2) / 4 = 11 and
    // MulDiv(-7, 6, 4) = -11.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QWidget *MakeReportList(QWidget &dialog, const ControlTemplate &control)
{
    auto *list = new ToReportList(&dialog);
    // A list needs at least one column, so with no items one untitled column is made.
    list->SetColumns(control.items.isEmpty() ? QStringList{QString()} : control.items);
    list->setHeaderHidden(control.styles & style::kNoHeader);
    if (control.styles & style::kSingleSelection)
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QWidget *MakeTree(QWidget &dialog)
{
    auto *tree = new QTreeWidget(&dialog);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Keeps the focused item and the selected item the same one.
    SelectCurrentItemAlways(*tree);
    return tree;
}

// A frame drawn around the controls that follow it in the template, which
// are its siblings: it lies beneath them and lets their clicks through.
QWidget *MakeGroupBox(QWidget &dialog, const ControlTemplate &control)
{
    auto *group = new QGroupBox(control.text, &dialog);
    group->setAccessibleName(AccessibleNameOf(control.text));
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    // lower() puts the frame beneath the siblings made before it, and controls made after it are
    // stacked above it.
    group->lower();
    return group;
}

QWidget *MakeTimePicker(QWidget &dialog)
{
    auto *picker = new QTimeEdit(&dialog);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    return picker;
}

QWidget *MakeAnimation(QWidget &dialog, const ControlTemplate &control)
{
    auto *animation = new ToAnimation(&dialog);
    // An animation is opened only when the template names one.
    if (!control.text.isEmpty())
        animation->Open(control.text);
    return animation;
}

QWidget *MakePlaceholder(QWidget &dialog)
{
    auto *placeholder = new QWidget(&dialog);
    // The placeholder is an empty, hidden slot that takes neither the focus nor clicks.
    placeholder->setFocusPolicy(Qt::NoFocus);
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->hide();
    return placeholder;
}

QWidget *MakeControl(QWidget &dialog, const ControlTemplate &control, QButtonGroup *&radioGroup,
                     const CustomControlFactory &custom)
{
    switch (control.kind) {
    case ControlKind::Label:
        return new QLabel(control.text, &dialog);
    case ControlKind::Text: {
        auto *text = new QLabel(control.text, &dialog);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return text;
    }
    case ControlKind::Edit: {
        auto *edit = new QLineEdit(&dialog);
        edit->setReadOnly(control.styles & style::kReadOnly);
        return edit;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto *button = new QPushButton(control.text, &dialog);
        // Focus alone never makes a button the default, so Enter goes to the DefaultButton.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        return button;
    }
    case ControlKind::RadioButton: {
        auto *radio = new QRadioButton(control.text, &dialog);
        // A kGroup radio starts a new exclusive group, and so does the first radio. The others
        // join the open group even when other controls stand between them: radios A (kGroup), B, C
        // (kGroup), D form {A, B} and {C, D}.
        if (control.styles & style::kGroup || !radioGroup)
            radioGroup = new QButtonGroup(&dialog);
        radioGroup->addButton(radio);
        return radio;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(control.text, &dialog);
    case ControlKind::GroupBox:
        return MakeGroupBox(dialog, control);
    case ControlKind::ComboBox: {
        auto *combo = new QComboBox(&dialog);
        combo->addItems(control.items);
        return combo;
    }
    case ControlKind::Icon: {
        auto *icon = new QLabel(&dialog);
        icon->setPixmap(LoadImage(control.text, dialog));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    case ControlKind::BitmapButton: {
        auto *button = new QToolButton(&dialog);
        button->setAutoRaise(true);
        const QPixmap image = LoadImage(control.text, dialog);
        button->setIcon(image);
        // The icon size is set in device-independent pixels: a 64-pixel image at ratio 2 shows at
        // 32.
        button->setIconSize(image.size() / image.devicePixelRatio());
        return button;
    }
    case ControlKind::ReportList:
        return MakeReportList(dialog, control);
    case ControlKind::Tree:
        return MakeTree(dialog);
    case ControlKind::SpinEdit:
        return new ToSpinEdit(&dialog);
    case ControlKind::TimePicker:
        return MakeTimePicker(dialog);
    case ControlKind::TabControl:
        return new ToTabCtrl(&dialog);
    case ControlKind::Animation:
        return MakeAnimation(dialog, control);
    case ControlKind::Placeholder:
        return MakePlaceholder(dialog);
    case ControlKind::Custom: {
        QWidget *widget = custom ? custom(control) : nullptr;
        if (!widget)
            throw ControlError(QStringLiteral("dialog %1 makes no control for its entry %2")
                                   .arg(dialog.metaObject()->className())
                                   .arg(control.id)
                                   .toStdString());
        // A widget made with another parent is moved under the dialog, so that FindControl, which
        // looks only at direct children, finds it.
        if (widget->parentWidget() != &dialog)
            widget->setParent(&dialog);
        return widget;
    }
    }
    // A kind not handled above gets a plain empty widget.
    return new QWidget(&dialog);
}

bool TakesMnemonicOfLabel(ControlKind kind)
{
    return kind != ControlKind::Label && kind != ControlKind::Text && kind != ControlKind::Placeholder &&
           kind != ControlKind::GroupBox;
}

// Two controls with one id: the second could never be found. Controls that
// are never looked up (labels) may share kNoControlId.
void RequireUniqueIds(const QWidget &dialog, const DialogTemplate &dialogTemplate)
{
    std::vector<int> ids;
    for (const ControlTemplate &control : dialogTemplate.controls) {
        if (control.id != kNoControlId)
            ids.push_back(control.id);
    }
    // Sorting brings equal ids next to each other, so adjacent_find finds any duplicate.
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice != ids.end())
        throw ControlError(QStringLiteral("template %1 of %2 has two controls with the id %3")
                               .arg(dialogTemplate.id)
                               .arg(QString::fromLatin1(dialog.metaObject()->className()))
                               .arg(*twice)
                               .toStdString());
}

// The room a push button's text needs: the text and the style's margin on
// either side.
int WidthForText(const QPushButton &button)
{
    QString text = button.text();
    // Mnemonic ampersands are removed while "&&" stays one "&", with \x01 as a temporary mark, so
    // "Save && E&xit" is measured as "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
    return button.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

bool OnOneRow(const QRect &a, const QRect &b)
{
    // Rectangles that share any vertical pixel count as one row.
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// A push button whose text (a translation, mostly) needs more room than its
// template gives grows toward the middle of the dialog, taking the buttons
// beside it on that side along, so that a row of buttons keeps its spacing
// and its edge. Texts that fit change nothing; a row that would leave the
// dialog stays as it is.
void WidenButtonsForTheirTexts(QWidget &dialog, int dialogWidth)
{
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    for (QPushButton *button : buttons) {
        const int missing = WidthForText(*button) - button->width();
        if (missing <= 0)
            continue;
        const QRect grown = button->geometry();
        // A button right of the dialog's middle grows leftward and keeps its right edge; one on
        // the left grows rightward. For example, in a dialog 400 wide, a button spanning 300–379
        // that needs 20 more pixels has its centre at 339 > 200, so it becomes 280–379, and the
        // buttons left of it on its row move 20 pixels left.
        const bool towardLeft = grown.center().x() > dialogWidth / 2;
        const QRect widened = towardLeft ? grown.adjusted(-missing, 0, 0, 0) : grown.adjusted(0, 0, missing, 0);
        const int shift = towardLeft ? -missing : missing;
        const auto insideDialog = [&](const QRect &rect) { return rect.left() >= 0 && rect.right() < dialogWidth; };
        std::vector<QPushButton *> beside;
        bool fits = insideDialog(widened);
        // Only buttons on the same row and beyond the button on its growing side move. The widened
        // button and every moved neighbour must stay within 0 to dialogWidth − 1. Buttons are
        // handled in child order, and later ones see the positions already moved.
        for (QPushButton *other : buttons) {
            const QRect rect = other->geometry();
            if (other != button && OnOneRow(rect, grown) &&
                (towardLeft ? rect.right() < grown.left() : rect.left() > grown.right())) {
                beside.push_back(other);
                fits = fits && insideDialog(rect.translated(shift, 0));
            }
        }
        if (!fits)
            continue;
        button->setGeometry(widened);
        for (QPushButton *other : beside)
            other->move(other->pos() + QPoint(shift, 0));
    }
}

// Labels, group frames and placeholders hand a label's mnemonic and name
// on to the control after them.
bool PassesLabelOn(ControlKind kind)
{
    // A group box or placeholder between a label and its control leaves the label pending for the
    // control after it.
    return kind == ControlKind::GroupBox || kind == ControlKind::Placeholder;
}

// The name a screen reader gives the control: its label's, else the one the
// template gives, else its own text, else its tool tip. Empty: Qt's own.
QString AccessibleNameFor(const ControlTemplate &control, const QLabel *label)
{
    if (label && IsNameText(label->text()))
        return AccessibleNameOf(label->text());
    if (!control.accessibleName.isEmpty())
        return control.accessibleName;
    // A bitmap button, or a control whose text is empty or has no letter or digit, falls back to
    // its tool tip.
    if (control.kind == ControlKind::BitmapButton || !IsNameText(control.text))
        return AccessibleNameOf(control.toolTip);
    return {};
}

} // namespace

// Dialog units count x in quarters of baseX and y in eighths of baseY. With baseX 7 and baseY 16,
// the rect (10, 8, 50, 14) becomes (18, 16, 88, 28).
QRect DialogUnits::ToPixels(const QRect &units) const
{
    return QRect(MulDiv(units.x(), baseX, 4), MulDiv(units.y(), baseY, 8), MulDiv(units.width(), baseX, 4),
                 MulDiv(units.height(), baseY, 8));
}

QSize DialogUnits::ToPixels(const QSize &units) const
{
    return QSize(MulDiv(units.width(), baseX, 4), MulDiv(units.height(), baseY, 8));
}

DialogUnits DialogUnitsOf(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters divided by 26 give twice the average letter width, and (n + 1) / 2 halves
    // that with rounding: an alphabet 364 pixels wide gives 14, then 7.
    return DialogUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

void BuildFromTemplate(QWidget &dialog, const DialogTemplate &dialogTemplate, const CustomControlFactory &custom)
{
    // Duplicate ids are checked before any widget is made, so a bad template throws with nothing
    // built.
    RequireUniqueIds(dialog, dialogTemplate);
    QFont font(dialogTemplate.fontFace);
    font.setPointSize(dialogTemplate.pointSize);
    dialog.setFont(font);
    dialog.setWindowTitle(dialogTemplate.title);
    const DialogUnits units = DialogUnitsOf(font);

    // radioGroup and pendingBuddy carry state from one entry to the next, so the order of the
    // template decides the radio groups and which control each label names.
    QButtonGroup *radioGroup = nullptr;
    QLabel *pendingBuddy = nullptr;
    for (const ControlTemplate &control : dialogTemplate.controls) {
        QWidget *widget = MakeControl(dialog, control, radioGroup, custom);
        widget->setProperty(kControlIdProperty, control.id);
        widget->setObjectName(QStringLiteral("control%1").arg(control.id));
        if (!control.toolTip.isEmpty())
            widget->setToolTip(control.toolTip);
        if (control.styles & style::kDisabled)
            widget->setEnabled(false);
        if (control.styles & style::kHidden)
            widget->hide();
        QRect rect = units.ToPixels(control.rect);
        // A combo box's template height includes its dropped list. That height is kept for
        // DroppedHeight, and the closed box gets its natural height.
        if (control.kind == ControlKind::ComboBox) {
            widget->setProperty(kDroppedHeightProperty, rect.height());
            rect.setHeight(widget->sizeHint().height());
        }
        widget->setGeometry(rect);
        if (pendingBuddy && TakesMnemonicOfLabel(control.kind))
            pendingBuddy->setBuddy(widget);
        if (TakesMnemonicOfLabel(control.kind)) {
            if (const QString name = AccessibleNameFor(control, pendingBuddy); !name.isEmpty())
                NameControl(*widget, name);
        } else if (control.kind == ControlKind::Placeholder && !control.accessibleName.isEmpty()) {
            // Kept for the window placed over it later (PlaceOver).
            widget->setAccessibleName(control.accessibleName);
        }
        // A label's mnemonic passes over a group box to the control inside it.
        if (control.kind == ControlKind::Label)
            pendingBuddy = static_cast<QLabel *>(widget);
        else if (!PassesLabelOn(control.kind))
            pendingBuddy = nullptr;
    }
    dialog.resize(units.ToPixels(dialogTemplate.size));
    // Button widening uses the same dialog width that the resize just applied.
    WidenButtonsForTheirTexts(dialog, units.ToPixels(dialogTemplate.size).width());
}

QWidget *FindControl(const QWidget *dialog, int id)
{
    if (!dialog)
        return nullptr;
    // Only direct children are searched; the first one carrying the id is returned.
    for (QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

void ThrowControlError(const QWidget *dialog, int id, const char *expected)
{
    const QWidget *control = FindControl(dialog, id);
    // The message names the dialog's class, or "(none)" without a dialog, and tells whether the
    // control is missing or of another class.
    const QString owner = dialog ? QString::fromLatin1(dialog->metaObject()->className()) : QStringLiteral("(none)");
    const QString what =
        control ? QStringLiteral("is a %1, not the %2 asked for")
                      .arg(QString::fromLatin1(control->metaObject()->className()), QString::fromLatin1(expected))
                : QStringLiteral("does not exist");
    throw ControlError(QStringLiteral("control %1 of %2 %3").arg(id).arg(owner, what).toStdString());
}

int DroppedHeight(const QWidget &combo)
{
    const QVariant value = combo.property(kDroppedHeightProperty);
    // A combo box not built from a template has no such property and falls back to its own height.
    return value.isValid() ? value.toInt() : combo.height();
}

} // namespace sharedsource
