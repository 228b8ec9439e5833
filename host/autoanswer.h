#pragma once

// Answers for automation (--answers): each time a modal window appears, or
// becomes the active modal window again, the next answer is given to it.
// "ok", "cancel", "yes" and "no" press those buttons of a message box; on a
// dialog "ok" presses its default button (so the dialog's own checks run)
// and "cancel" cancels it. A window that finds no answer left, or none that
// fits, is cancelled, said so on stderr and counted as unanswered.
//
// Every window is reported on stdout, answered or not, as
// "modal: <title> | <text>" and "answer: <word>" ("answer: none" when it
// was cancelled unanswered); the text is a message box's text, or a
// dialog's visible static texts.
//
// Without a display nobody could answer a window, so it is cancelled at once
// with that reason (headless).

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace host {

class AutoAnswer final : public QObject
{
    Q_OBJECT

public:
    // False for a word that is not an answer.
    static bool IsAnswer(const QString &word);

    enum class Mode
    {
        Answers,  // --answers was given
        Headless, // no --answers, and no display to show a window on
    };

    AutoAnswer(QStringList answers, Mode mode);
    int Unanswered() const { return m_unanswered; }
    int Answered() const { return m_answered; }

private:
    void Poll();
    bool Answer(QWidget &window, const QString &answer);
    void Refuse(QWidget &window, const QString &answer);

    QStringList m_answers;
    Mode m_mode;
    QTimer m_timer;
    QPointer<QWidget> m_candidate;
    QPointer<QWidget> m_last;
    int m_unanswered = 0;
    int m_answered = 0;
};

} // namespace host
