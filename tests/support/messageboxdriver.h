/*
 * Polls the top-level widgets every 10 ms for as long as the object lives, so it answers every box
 * a test opens, not just the first. Each visible box's title, text, icon, buttons and text format
 * are appended to seen before it is answered. setAnswer changes the button used from the next box
 * on.
 */
#pragma once

// Answers the message boxes a window opens while a test drives it: a timer finds each
// visible box, records what it said, and presses the chosen button.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <vector>

namespace voltari::test {

class MessageBoxDriver : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format = Qt::AutoText;
    };

    explicit MessageBoxDriver(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    const std::vector<Seen> &seen() const { return m_seen; }
    // Empty when no box has been seen yet.
    QString lastText() const { return m_seen.empty() ? QString() : m_seen.back().text; }

private:
    void poll()
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (!box || !box->isVisible())
                continue;
            m_seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                              box->textFormat()});
            // A box without the chosen standard button is closed through done, which makes
            // m_answer its result code.
            if (QAbstractButton *button = box->button(m_answer))
                button->click();
            else
                box->done(m_answer);
        }
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    std::vector<Seen> m_seen;
};

} // namespace voltari::test
