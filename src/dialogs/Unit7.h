#pragma once

// The settings window: link supervision preferences, the line-change hotkey and the DNS
// servers. Its creation loads the stored values into the session's mirrors and registers
// the hotkey; OK applies the DNS choice, checks, stores and updates the mirrors.

#include "dialogs/settingsvalues.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace voltari {

class Tfrmmain;

class TForm7 : public QDialog {
    Q_OBJECT

public:
    // main: where the hotkey is registered and DNS is changed; may be null (nothing is then
    // registered or changed).
    explicit TForm7(Tfrmmain *main, QWidget *parent = nullptr);
    ~TForm7() override;

    // --- controls (given names) ---
    QGroupBox *sGroupBox2 = nullptr; // hotkey
    QCheckBox *shortcutkeycheck = nullptr;
    QComboBox *shortcutname = nullptr;
    QCheckBox *shortcutdelcheck = nullptr;
    QGroupBox *sGroupBox1 = nullptr; // automatic IP change
    QCheckBox *aclcheck = nullptr;
    QLabel *sLabel1 = nullptr;
    QLineEdit *acltime = nullptr;
    QLabel *sLabel2 = nullptr;
    QCheckBox *acldelcheck = nullptr;
    QGroupBox *sGroupBox3 = nullptr; // redial
    QCheckBox *redialcheck = nullptr;
    QLabel *sLabel3 = nullptr;
    QLineEdit *redialtime = nullptr;
    QLabel *sLabel4 = nullptr;
    QGroupBox *sGroupBox4 = nullptr; // other
    QCheckBox *taskmincheck = nullptr;
    QGroupBox *sGroupBox5 = nullptr; // DNS
    QRadioButton *sRadioButton1 = nullptr;
    QRadioButton *sRadioButton2 = nullptr;
    QRadioButton *sRadioButton3 = nullptr;
    QRadioButton *sRadioButton4 = nullptr;
    QRadioButton *sRadioButton5 = nullptr;
    QRadioButton *sRadioButton6 = nullptr;
    QLineEdit *dnsiptxt = nullptr;
    QPushButton *sButton1 = nullptr; // OK
    QPushButton *sButton2 = nullptr; // Cancel

    // --- handlers ---
    void FormCreate();
    void FormShow();
    void sButton1Click();
    void sButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    SettingsValues values() const;
    void setValues(const SettingsValues &values);
    DnsChoice dnsChoice() const;
    void applyDns();
    void registerHotkey(); // step H
    void removeHotkey();   // step U
    void arrangeWithoutModes();
    void lockWhileConnected();

    Tfrmmain *m_main;
};

} // namespace voltari
