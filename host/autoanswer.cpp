/*
 * Gives scripted answers to modal windows. A 20 ms timer polls the active modal widget and handles
 * a window once it has stayed active for two polls in a row and is not the one handled last.
 * Answer presses a fitting button or rejects a dialog; when it cannot, Refuse counts the window,
 * explains on stderr and cancels it. Button presses and rejects are queued, so Poll returns before
 * any nested modal window runs.
 */
#include "host/autoanswer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace host {

namespace {

// Later, from the event loop: the click may open a nested modal window.
void ClickLater(QAbstractButton *button)
{
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// Newlines become spaces so the text fits the one "modal:" line.
QString TextOf(QWidget &window)
{
    QString text;
    if (auto *box = qobject_cast<QMessageBox *>(&window)) {
        text = box->text();
    } else {
        // A dialog's static texts are its word-wrapped labels; field captions are not.
        QStringList shown;
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (label->wordWrap() && label->isVisibleTo(&window) && !label->text().isEmpty())
                shown << label->text();
        }
        text = shown.join(u' ');
    }
    return text.replace(u'\n', u' ');
}

// Empty stays empty, so the stderr message gets no stray " ()"; "Disk full" becomes " (Disk
// full)".
QString Parenthesised(const QString &text)
{
    return text.isEmpty() ? text : QStringLiteral(" (%1)").arg(text);
}

void Report(QWidget &window, const QString &answer)
{
    std::printf("modal: %s | %s\nanswer: %s\n", qUtf8Printable(window.windowTitle()), qUtf8Printable(TextOf(window)),
                qUtf8Printable(answer));
    std::fflush(stdout);
}

} // namespace

bool AutoAnswer::IsAnswer(const QString &word)
{
    return word == u"ok" || word == u"cancel" || word == u"yes" || word == u"no";
}

AutoAnswer::AutoAnswer(QStringList answers, Mode mode) : m_answers(std::move(answers)), m_mode(mode)
{
    connect(&m_timer, &QTimer::timeout, this, &AutoAnswer::Poll);
    m_timer.start(20);
}

void AutoAnswer::Poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A window must stay the active modal one for a whole poll: a dialog is
    // that for a moment between a box closing and the dialog itself closing.
    if (modal != m_candidate) {
        m_candidate = modal;
        return;
    }
    // Trace: poll one sees box B and records it; poll two sees B again, not m_last, and handles
    // it.
    if (modal == m_last)
        return;
    // Set before the visibility check, so a hidden window is not checked again while it stays
    // active.
    m_last = modal;
    if (!modal || !modal->isVisible())
        return;
    // A taken answer is used up even if it does not fit: with "yes,ok", a plain dialog is
    // cancelled and "ok" goes to the next window.
    const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    if (!answer.isEmpty() && Answer(*modal, answer)) {
        ++m_answered;
        return;
    }
    Refuse(*modal, answer);
}

void AutoAnswer::Refuse(QWidget &window, const QString &answer)
{
    // RunSubcommand turns any unanswered window into a failed exit when the subcommand itself
    // ended done or cancelled.
    ++m_unanswered;
    Report(window, QStringLiteral("none"));
    const QString title = window.windowTitle();
    if (m_mode == Mode::Headless)
        std::fprintf(stderr,
                     "sorvik-config: \"%s\" cannot be shown: there is no display (neither DISPLAY nor WAYLAND_DISPLAY "
                     "is set, or QT_QPA_PLATFORM shows windows nowhere); it was cancelled. Give --answers to "
                     "answer it without a display.\n",
                     qUtf8Printable(title));
    else if (answer.isEmpty())
        std::fprintf(stderr, "sorvik-config: no answer left for \"%s\"%s; it was cancelled\n", qUtf8Printable(title),
                     qUtf8Printable(Parenthesised(TextOf(window))));
    else
        std::fprintf(stderr, "sorvik-config: \"%s\" does not fit \"%s\"%s; it was cancelled\n", qUtf8Printable(answer),
                     qUtf8Printable(title), qUtf8Printable(Parenthesised(TextOf(window))));
    if (auto *dialog = qobject_cast<QDialog *>(&window))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    else
        window.close();
}

bool AutoAnswer::Answer(QWidget &window, const QString &answer)
{
    if (auto *box = qobject_cast<QMessageBox *>(&window)) {
        const QMessageBox::StandardButton wanted = answer == u"ok"       ? QMessageBox::Ok
                                                   : answer == u"cancel" ? QMessageBox::Cancel
                                                   : answer == u"yes"    ? QMessageBox::Yes
                                                                         : QMessageBox::No;
        // Null when the box lacks that button, for example "yes" on a box with only OK, which
        // sends the window to Refuse.
        QAbstractButton *button = box->button(wanted);
        if (!button)
            return false;
        Report(window, answer);
        ClickLater(button);
        return true;
    }
    auto *dialog = qobject_cast<QDialog *>(&window);
    if (!dialog)
        return false;
    if (answer == u"cancel") {
        Report(window, answer);
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return true;
    }
    if (answer != u"ok")
        return false;
    // The first enabled default push button found is pressed; with none, "ok" does not fit and the
    // window is refused.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isEnabled()) {
            Report(window, answer);
            ClickLater(button);
            return true;
        }
    }
    return false;
}

} // namespace host
