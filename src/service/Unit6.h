#pragma once

// The update window: tells that a newer client exists and offers its download.

#include <QDialog>

class QLabel;
class QPushButton;

namespace voltari {

class TForm6 : public QDialog {
    Q_OBJECT

public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;

    QLabel *sLabel1 = nullptr;
    QPushButton *sButton1 = nullptr; // download
    QPushButton *sButton2 = nullptr; // later

    void FormShow();
    void sButton1Click();
    void sButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace voltari
