/*
 * Shows a fixed-size dialog offering a newer client's download. The label and two buttons are laid
 * out at fixed pixel positions in the constructor. Every show centres the window on its screen's
 * available area and reloads the texts for the session's current language through FormShow. The
 * download button opens the session's update URL, records the choice and closes; the other button
 * only closes.
 */
#include "service/Unit6.h"

#include "service/updateprompt.h"
#include "shell/appicon.h"
#include "shell/openbrowser.h"
#include "shell/pas_comm.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace voltari {

TForm6::TForm6(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowIcon(AppIcon());
    // This caption and the button texts are only initial; FormShow replaces them on each show.
    setWindowTitle(QStringLiteral("软件更新"));
    setFixedSize(379, 94);

    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    // Plain text keeps a message containing markup from being rendered as rich text.
    sLabel1->setTextFormat(Qt::PlainText);
    sLabel1->setWordWrap(true);
    sLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sLabel1->setGeometry(10, 4, 359, 55);
    QPalette red = sLabel1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    sLabel1->setPalette(red);

    sButton1 = new QPushButton(QStringLiteral("立即下载"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setGeometry(70, 62, 96, 26);
    sButton1->setDefault(true);
    sButton2 = new QPushButton(QStringLiteral("下次再说"), this);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    sButton2->setGeometry(213, 62, 96, 26);
    // With auto-default off here, Enter keeps going to the download button.
    sButton2->setAutoDefault(false);

    connect(sButton1, &QPushButton::clicked, this, &TForm6::sButton1Click);
    connect(sButton2, &QPushButton::clicked, this, &TForm6::sButton2Click);
}

TForm6::~TForm6() = default;

void TForm6::showEvent(QShowEvent *event)
{
    // The base handler runs first; the frame geometry includes the window frame, so the whole
    // window is centred.
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Texts are read again on every show, so a language changed since the last show takes effect.
    FormShow();
}

void TForm6::FormShow()
{
    const UpdateWindowTexts texts = UpdateWindowTextsFor(Session().LanguageCode.load());
    setWindowTitle(texts.caption);
    sLabel1->setText(texts.message);
    sButton1->setText(texts.download);
    sButton2->setText(texts.cancel);
}

void TForm6::sButton1Click()
{
    // The URL is opened and the choice recorded before the dialog closes.
    OpenInBrowser(Session().UpdateUrl);
    Session().UpdateChoice = QString::fromUtf16(kUpdateChosen);
    close();
}

void TForm6::sButton2Click()
{
    close();
}

} // namespace voltari
