#pragma once

// TForm1: the single-line speed test window. One per main window, shown beside it and
// hidden between tests.

#include "platform/icmpecho.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace voltari {

class Tfrmmain;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(Tfrmmain *mainWindow);

    // The main window's speed test window, made on first use.
    static TForm1 *of(Tfrmmain *mainWindow);

    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;

    void FormShow();
    // Tests the line chosen in the main window: seven echoes, one list line each.
    void cesuClick();
    void Button1Click();
    // Writes the line for one echo; false when the echo could not be sent (ends the test).
    bool ICMPReply(const EchoResult &result);

    bool testRunning() const { return m_running; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tfrmmain *m_main;
    bool m_running = false;
};

} // namespace voltari
