/*
 * A small window that pings the address of the line selected in the main window and lists one
 * result line per echo. of() reuses a window already parented directly to the main window or
 * creates one. Each show refreshes the title and button text for the current language. cesuClick
 * looks up the line's record, shows and places the window, disables the main window's cesu
 * control, and sends up to kSpeedTestEchoes echoes, pumping events between them. ICMPReply adds
 * each result and ends the run at the first echo that yields no result line.
 */
#include "lines/Unit1.h"

#include "lines/batchprober.h"
#include "lines/speedtest.h"
#include "platform/platform.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "textweb/inidocument.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace voltari {

namespace {

constexpr int kClientWidth = 254;
constexpr int kClientHeight = 205;

} // namespace

TForm1::TForm1(Tfrmmain *mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      m_main(mainWindow)
{
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(kClientWidth, kClientHeight);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(4, 4, 245, 161);
    // A notice in place of results is longer than a result line.
    ListBox1->setWordWrap(true);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The button is centred horizontally: 254 / 2 - 50 = 77, so it spans x 77 to 177.
    Button1->setGeometry(kClientWidth / 2 - 50, 172, 100, 26);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Called here so the texts are set even before the window is first shown; showEvent repeats
    // it.
    FormShow();
}

TForm1 *TForm1::of(Tfrmmain *mainWindow)
{
    // Only direct children are searched, so one window exists per main window and repeated calls
    // return the same one.
    if (auto *found = mainWindow->findChild<TForm1 *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new TForm1(mainWindow);
}

void TForm1::showEvent(QShowEvent *event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TForm1::FormShow()
{
    const int language = Session().LanguageCode.load();
    setWindowTitle(SpeedTestTitle(language));
    Button1->setText(SpeedTestRetryCaption(language));
}

void TForm1::Button1Click()
{
    ListBox1->clear();
    cesuClick();
}

void TForm1::cesuClick()
{
    // processEvents in the echo loop can deliver another click. This guard keeps a second run from
    // starting inside the first.
    if (m_running)
        return;
    QComboBox *line = m_main->IPAddrTxt;
    if (SpeedTestHasNoLine(line->currentText())) {
        line->setFocus();
        return;
    }
    const int language = Session().LanguageCode.load();
    const auto catalogue = Session().LineCatalogue;
    const QString record =
        catalogue ? catalogue->value(m_main->AreaTxt2->currentText(), line->currentText())
                  : QString();
    // A missing record only shows a notice. The run still goes on with the address
    // SpeedTestAddress derives from the empty record.
    if (record.isEmpty())
        ShowMessageBox(m_main, QMessageBox::Information, AppTitle(),
                       SpeedTestNoRecordMessage(language));
    const QString address = SpeedTestAddress(record);

    ListBox1->clear();
    // Outer corners, like the main window's pos(); known once the window is shown.
    show();
    move(m_main->pos() + QPoint(300, 20));
    raise();

    const std::shared_ptr<IcmpEcho> echo = platform().icmp;
    // The window can be destroyed while events are pumped. The guard lets the loop return without
    // touching its members.
    QPointer<TForm1> alive(this);
    m_running = true;
    m_main->cesu->setEnabled(false);
    for (int i = 0; i < kSpeedTestEchoes; ++i) {
        const EchoResult result =
            echo ? echo->echo(SpeedTestRequest(address)) : EchoResult{EchoStatus::NoSocket, 0};
        if (!ICMPReply(result))
            break;
        QCoreApplication::processEvents();
        if (!alive)
            return;
    }
    m_main->cesu->setEnabled(true);
    m_running = false;
}

bool TForm1::ICMPReply(const EchoResult &result)
{
    const QString lineText = m_main->IPAddrTxt->currentText();
    // The empty-line notice does not stop the echo. A result line is still formed and added below.
    if (lineText.isEmpty())
        ShowMessageBox(this, QMessageBox::Information, AppTitle(),
                       SpeedTestNoLineMessage(Session().LanguageCode.load()));
    const std::optional<QString> text = SpeedTestResultLine(SpeedTestLabel(lineText), result);
    if (!text) {
        // An end notice is listed only when SpeedTestEndNotice gives one. Either way false is
        // returned, which stops the loop in cesuClick.
        if (const auto notice = SpeedTestEndNotice(result, Session().LanguageCode.load())) {
            ListBox1->addItem(*notice);
            ShowNoIcmpNotice(m_main);
        }
        return false;
    }
    ListBox1->addItem(*text);
    return true;
}

} // namespace voltari
