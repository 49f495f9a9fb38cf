#pragma once

// The registration window: creates a new account on the back end.

#include "dialogs/accountchecks.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace voltari {

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // --- controls (given names) ---
    QLabel *sLabel1 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr;
    QLabel *sLabel4 = nullptr;
    QLabel *sLabel5 = nullptr;
    QLabel *sLabel6 = nullptr;
    QLabel *sLabel7 = nullptr;
    QLabel *sLabel8 = nullptr; // beside User_True, outside the visible area
    QLabel *sLabel9 = nullptr; // the red contact note
    QLineEdit *UserID = nullptr;
    QLineEdit *Upassword = nullptr;
    QLineEdit *Upassword2 = nullptr;
    QLineEdit *User_Mobile = nullptr;
    QLineEdit *Email_Address = nullptr;
    QLineEdit *User_QQ = nullptr;
    QLineEdit *User_Address = nullptr;
    QLineEdit *User_True = nullptr;  // outside the visible area: always sent empty
    QGroupBox *sGroupBox1 = nullptr; // outside the visible area
    QPushButton *sButton1 = nullptr; // submit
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
