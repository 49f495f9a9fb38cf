#pragma once

// The recharge window: adds time to an account with a prepaid card.

#include "dialogs/accountchecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace voltari {

class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // --- controls (given names) ---
    QLabel *sLabel1 = nullptr;
    QLabel *sLabel2 = nullptr;
    QLabel *sLabel3 = nullptr;
    QLabel *sLabel4 = nullptr;
    QLineEdit *UserID = nullptr;
    QLineEdit *Upassword = nullptr;
    QLineEdit *mycardid = nullptr;
    QLineEdit *mycardpass = nullptr;
    QPushButton *sButton1 = nullptr; // recharge
    QPushButton *sButton2 = nullptr; // cancel
    QPushButton *sButton3 = nullptr; // buy page; invisible, as designed

    // --- handlers ---
    void FormShow();
    void sButton1Click();
    void sButton2Click();
    void sButton3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    QLineEdit *control(AccountControl which) const;
};

} // namespace voltari
