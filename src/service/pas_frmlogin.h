#pragma once

// The login window. The main window's creation shows one instance modally; the application
// keeps a second, hidden one whose creation re-applies the saved language.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace voltari {

class BrowserView;
struct LoginMessage;

class Tfrmlogin : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmlogin(QWidget *parent = nullptr);
    ~Tfrmlogin() override;

    // --- controls (given names) ---
    BrowserView *wb1 = nullptr;
    QGroupBox *sGroupBox1 = nullptr;
    QLabel *sLabel1 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr;
    QLineEdit *edt_user = nullptr;
    QLineEdit *edt_pass = nullptr;
    QCheckBox *chkpass = nullptr;
    QComboBox *lang = nullptr;
    QPushButton *sButton1 = nullptr;
    QPushButton *sButton2 = nullptr;
    QPushButton *sButton3 = nullptr; // hidden
    QPushButton *sButton4 = nullptr; // hidden
    QPushButton *btn_login = nullptr;
    QPushButton *btn_exit = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *chkstatus = nullptr; // hidden
    QLabel *Label1 = nullptr;       // link, outside the visible area
    QLabel *Label2 = nullptr;       // link, outside the visible area
    QPushButton *Button1 = nullptr; // hidden

    // --- handlers ---
    void FormCreate();
    void FormShow();
    void btn_loginClick();
    void btn_exitClick();
    void sButton1Click();
    void sButton2Click();
    void sButton3Click();
    void sButton4Click();
    void Label1Click();
    void Label2Click();
    void langChange();
    void langDblClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void wireHandlers();
    void showLoginMessage(const LoginMessage &message);
    // Stored settings that had to be set aside are told once, over the shown window.
    void showSettingsNotice();
    void setStatusText(const QString &text);
    // The success steps after the user check: session, main window, preferences, catalogues.
    void finishLogin(const QString &userName, const QString &password, const QString &reply);
    void startUpdateReminder();

    QFrame *m_statusPanel = nullptr;
};

} // namespace voltari
