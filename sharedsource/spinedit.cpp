/*
 * Builds a numeric editor holding an unsigned 32-bit value from a line edit and two arrow buttons.
 * The line edit takes all focus and accepts at most ten digits; the arrow buttons and the Up and
 * Down keys all go through StepBy, which clamps to the range and emits valueEdited as typing does.
 * Value reads the text back each time, so an entry is checked only when read.
 */
#include "sharedsource/spinedit.h"

#include "sharedsource/accessibility.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace sharedsource {

namespace {

// Ten digits can still exceed 4294967295; Value then reports no value.
constexpr int kMaxDigits = 10; // enough for every 32-bit value

// Named as Qt names its own spin boxes' steps, in the user's language when
// Qt's translations are loaded.
QToolButton *MakeArrow(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAccessibleName(AccessibleNameOf(arrow == Qt::UpArrow
                                                   ? QCoreApplication::translate("QAbstractSpinBox", "&Step up")
                                                   : QCoreApplication::translate("QAbstractSpinBox", "Step &down")));
    button->setArrowType(arrow);
    // Held down, a button steps repeatedly.
    button->setAutoRepeat(true);
    // Clicking an arrow leaves the focus in the text.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ToSpinEdit::ToSpinEdit(QWidget *parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_up(MakeArrow(Qt::UpArrow, this)),
      m_down(MakeArrow(Qt::DownArrow, this))
{
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxDigits)), m_edit));
    m_edit->setMaxLength(kMaxDigits);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());
    connect(m_up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepBy(-1); });
    connect(m_edit, &QLineEdit::textEdited, this, &ToSpinEdit::valueEdited);
}

void ToSpinEdit::SetRange(std::uint32_t minimum, std::uint32_t maximum)
{
    // Reversed bounds are swapped; the current text is not re-clamped.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

std::optional<std::uint32_t> ToSpinEdit::Value() const
{
    bool ok = false;
    // Empty text fails to parse, so an empty field has no value.
    const qulonglong value = m_edit->text().toULongLong(&ok);
    if (!ok || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(value);
}

void ToSpinEdit::SetValue(std::uint32_t value)
{
    // Neither clamped nor signalled.
    m_edit->setText(QString::number(value));
}

void ToSpinEdit::StepBy(int steps)
{
    if (steps == 0)
        return;
    const std::optional<std::uint32_t> current = Value();
    long long next = 0;
    // Example: range 5..10, text 0, Up gives 1, clamped to 5; text 10 plus Up gives 11, clamped to
    // 10. Signed long long keeps 0 minus 1 from wrapping before the clamp.
    if (current)
        next = static_cast<long long>(*current) + steps;
    else
        next = steps > 0 ? m_minimum : m_maximum;
    next = std::clamp<long long>(next, m_minimum, m_maximum);
    SetValue(std::uint32_t(next));
    // Selected so the next keystroke replaces the stepped value.
    m_edit->selectAll();
    emit valueEdited();
}

void ToSpinEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Example: height 21 gives buttons 15 wide, Up 10 high and Down 11.
    const int buttonWidth = std::max(12, height() * 3 / 4);
    const int upHeight = height() / 2;
    m_edit->setGeometry(0, 0, std::max(0, width() - buttonWidth), height());
    m_up->setGeometry(width() - buttonWidth, 0, buttonWidth, upHeight);
    m_down->setGeometry(width() - buttonWidth, upHeight, buttonWidth, height() - upHeight);
}

bool ToSpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            StepBy(key->key() == Qt::Key_Up ? 1 : -1);
            // Consumed so the line edit does not also act on the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sharedsource
