#pragma once

// The password window: changes an account's password on the back end. The session's
// password and the remembered login are left as they are.

#include "dialogs/accountchecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace voltari {

class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    // --- controls (given names) ---
    QLabel *sLabel1 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr;
    QLabel *sLabel4 = nullptr;
    QLineEdit *UserID = nullptr;
    QLineEdit *Upassword = nullptr;  // old password
    QLineEdit *Upassword1 = nullptr; // new password
    QLineEdit *Upassword2 = nullptr; // confirmation
    QPushButton *sButton1 = nullptr; // change
    QPushButton *sButton2 = nullptr; // cancel

    // --- handlers ---
    void FormShow();
    void sButton1Click();
    void sButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    QLineEdit *control(AccountControl which) const;
};

} // namespace voltari
