/*
 * Polls the top-level widgets every 20 ms for a visible login window. On the first one found it
 * stops polling, picks the language, calls langChange, fills in the name and password, and queues
 * a click on the login button. It logs in once per object.
 */
#pragma once

// Logs in through the real login window as soon as it shows, in the given language.

#include "service/pas_frmlogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace voltari::test {

class LoginDriver : public QObject {
public:
    LoginDriver(int languageIndex, QString user, QString password)
        : m_language(languageIndex), m_user(std::move(user)), m_password(std::move(password))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    void poll()
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *login = qobject_cast<Tfrmlogin *>(window);
            if (!login || !login->isVisible())
                continue;
            // Stopped first, so a window that is still visible on a later tick is not filled in a
            // second time.
            m_timer.stop();
            login->lang->setCurrentIndex(m_language);
            login->langChange();
            login->edt_user->setText(m_user);
            login->edt_pass->setText(m_password);
            // Queued, so the click and whatever it opens run from the event loop after poll has
            // returned.
            QMetaObject::invokeMethod(login->btn_login, &QPushButton::click, Qt::QueuedConnection);
            return;
        }
    }

    int m_language;
    QString m_user;
    QString m_password;
    QTimer m_timer;
};

} // namespace voltari::test
