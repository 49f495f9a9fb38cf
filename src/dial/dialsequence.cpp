// The dial sequence: from the chosen line to a started dial. The monitor takes over
// from there.
#include "dial/dialcredentials.h"
#include "dial/dialentry.h"
#include "dial/dialtexts.h"
#include "dial/l2tpcheck.h"
#include "dial/l2tpenable.h"
#include "dial/rascomponents.h"
#include "netcfg/routeplan.h"
#include "platform/platform.h"
#include "platform/registrystore.h"
#include "service/credentials.h"
#include "shell/delay.h"
#include "shell/mainwindowtexts.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"
#include "textweb/inidocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

namespace voltari {

void Tfrmmain::createDialComponents()
{
    // All three wrappers share the one dial-up service. Session receives plain pointers to objects
    // this window owns, so those pointers stay valid only while the window's members exist.
    const std::shared_ptr<DialUpService> service = platform().dialup;
    m_rasCon = std::make_unique<RasConnection>(service);
    m_rasEdt = std::make_unique<RasEntry>(service);
    m_rasPer = std::make_unique<RasStatistics>(service);
    Session().RasCon = m_rasCon.get();
    Session().RasEdt = m_rasEdt.get();
    Session().RasPer = m_rasPer.get();
}

void Tfrmmain::wireDialHandlers()
{
    // The button and the N5 menu action both dial with the automatic line change armed; btn_conn2
    // dials without it.
    connect(btn_conn, &QPushButton::clicked, this, &Tfrmmain::btn_connClick);
    connect(btn_conn2, &QPushButton::clicked, this, &Tfrmmain::btn_conn2Click);
    connect(N5, &QAction::triggered, this, &Tfrmmain::btn_connClick);
    connect(btn_disconn, &QPushButton::clicked, this, &Tfrmmain::btn_disconnClick);
    connect(N6, &QAction::triggered, this, &Tfrmmain::btn_disconnClick);
    connect(L2TPQ1, &QAction::triggered, this, &Tfrmmain::L2TPQ1Click);
    connect(rb_pptp, &QRadioButton::clicked, this, &Tfrmmain::rb_pptpClick);
    connect(rb_lp2p, &QRadioButton::clicked, this, &Tfrmmain::rb_lp2pClick);
    connect(dialupstatus, &QTimer::timeout, this, &Tfrmmain::dialupstatusTimer);
    connect(dialupcheck, &QTimer::timeout, this, &Tfrmmain::dialupcheckTimer);
    connect(Timer2, &QTimer::timeout, this, &Tfrmmain::Timer2Timer);
    connect(rast12, &QTimer::timeout, this, &Tfrmmain::rast12Timer);
    connect(autochangeline, &QTimer::timeout, this, &Tfrmmain::autochangelineTimer);
    connect(autodialstatus, &QTimer::timeout, this, &Tfrmmain::autodialstatusTimer);
    connect(onechangeline, &QAction::triggered, this, &Tfrmmain::onechangelineClick);
    connect(onechangetime, &QTimer::timeout, this, &Tfrmmain::onechangetimeTimer);
}

void Tfrmmain::rb_pptpClick()
{
    // Only the label changes here; the protocol itself is read from rb_lp2p when the dial starts.
    protocollabel->setText(ProtocolLabelText(false, Session().LanguageCode.load()));
}

void Tfrmmain::rb_lp2pClick()
{
    protocollabel->setText(ProtocolLabelText(true, Session().LanguageCode.load()));
}

void Tfrmmain::btn_connClick()
{
    runDial(true);
}

void Tfrmmain::btn_conn2Click()
{
    runDial(false);
}

void Tfrmmain::RemoveDialEntry()
{
    SessionState &s = Session();
    // The connection this client started is hung up, with a 3000 ms wait, before its entry is
    // deleted.
    if (s.ConnHandle != 0) {
        m_rasCon->DisconnectEx(s.ConnHandle, 0, 3000, true);
        s.ConnHandle = 0;
    }
    // A connection still active under the entry's name is hung up as well. The non-empty check
    // keeps an unset name from matching.
    if (m_rasCon->ValidateName(s.PhonebookEntryName) != 0 &&
        m_rasCon->GetConnection() == s.PhonebookEntryName && !s.PhonebookEntryName.isEmpty())
        m_rasCon->DisconnectEx(m_rasCon->CurRasConn, 0, 3000, false);
    // The entry is deleted by name, so EntryName has to be set before the deletion.
    m_rasCon->EntryName = s.PhonebookEntryName;
    m_rasCon->DeletePhonebook();
    m_rasCon->DeletePhonebook();
}

void Tfrmmain::lockDialPanel()
{
    // Everything that could start a second dial or change the line is disabled while this dial
    // runs; only the disconnect button stays usable.
    for (QWidget *control : std::initializer_list<QWidget *>{
             IPAddrTxt, AreaTxt2, routetype, btn_conn, rb_pptp, rb_lp2p, cesu, btn_speed, vt1,
             linenametxt, linenamesearch})
        control->setEnabled(false);
    btn_disconn->setEnabled(true);
}

void Tfrmmain::runDial(bool armAutoChange)
{
    SessionState &s = Session();
    const int language = s.LanguageCode.load();

    // With no line chosen, nothing is locked or torn down, and focus goes to the line box.
    if (IPAddrTxt->currentText().trimmed().isEmpty()) {
        IPAddrTxt->setFocus();
        return;
    }
    // Stored before the panel locks, so later handlers know which tree node was dialled.
    s.CurrentLineNode = QPersistentModelIndex(vt1->currentIndex());
    lockDialPanel();
    s.LinkUp = false;
    // Any previous entry and connection are cleared before the new entry is built.
    RemoveDialEntry();

    const QString lineName = IPAddrTxt->currentText();
    // The catalogue is keyed by area and line name. Without a catalogue the record is empty, and
    // the missing-line message follows.
    const QString record =
        s.LineCatalogue ? s.LineCatalogue->value(AreaTxt2->currentText(), lineName) : QString();
    if (record.isEmpty()) {
        // The panel stays locked: the message asks for a restart.
        ShowMessageBox(this, QMessageBox::Warning, AppTitle(), LineMissingMessage(language));
        return;
    }
    // Record fields are comma-separated: the first holds the encoded server address and the fourth
    // the line kind. value() yields an empty string for a missing field.
    const QStringList fields = SplitPieces(record, QStringLiteral(","), 5);
    s.LineServerAddress = LayeredDecodeB(fields.value(0));
    s.CurrentLineKind = fields.value(3);

    const ProgressTexts progress = DialProgressTexts(lineName, language);
    statusPanel[0]->setText(progress.panel);
    statuslabel->setText(progress.status);
    linelabel->setText(progress.line);

    m_rasEdt->PPPDefault();
    m_rasEdt->PBLocation = 1;

    const DialProtocol protocol = rb_lp2p->isChecked() ? DialProtocol::L2tp : DialProtocol::Pptp;
    if (protocol == DialProtocol::L2tp) {
        const std::shared_ptr<RegistryStore> registry = platform().registry;
        // Without a registry store, L2TP is treated as unavailable.
        const L2tpCheck check = registry
                                    ? CheckProhibitIpSec(*registry, platform().dialup != nullptr)
                                    : L2tpCheck::KeyUnavailable;
        // After the message, the dial ends here through the disconnect handler.
        if (check == L2tpCheck::KeyUnavailable) {
            ShowMessageBox(this, QMessageBox::Warning, AppTitle(),
                           L2tpUnsupportedMessage(language));
            btn_disconnClick();
            return;
        }
        // Prepared means L2TP needs its one-time setup. The user is told first, and the status
        // line shows the setup while EnableL2tp runs.
        if (check == L2tpCheck::Prepared) {
            ShowMessageBox(this, QMessageBox::Information, AppTitle(),
                           L2tpFirstUseMessage(language));
            setStatus(L2tpPreparingStatus(language), true);
            try {
                EnableL2tp();
            } catch (const RegistryError &error) {
                // The dial ends with the registry's own words.
                ShowMessageBox(this, QMessageBox::Warning, AppTitle(),
                               QString::fromUtf8(error.what()));
                btn_disconnClick();
                return;
            }
        }
    }

    // Computed before the credential request, which sends it as the checkcode field.
    s.CheckCode = ComputeDialCheckCode(s.CheckCodeA, s.CheckCodeB);

    DialCredentials credentials;
    // Listed kinds skip the network. Other kinds post to the service and end the dial on NoReply
    // or NoUserName.
    if (!KindNeedsCredentialRequest(s.CurrentLineKind)) {
        credentials = CredentialsForKind(s.CurrentLineKind, s.UserName, s.Password);
    } else {
        const CredentialAnswer answer = RequestDialCredentials(
            s.ServiceHost, s.LineServerAddress, s.UserName, s.Password, s.CheckCode);
        // Pending events run once the blocking request returns, before its outcome is handled.
        QCoreApplication::processEvents();
        if (answer.outcome == CredentialAnswer::Outcome::NoReply) {
            btn_disconnClick();
            // Written after btn_disconnClick, so this is the last status text this path sets.
            statuslabel->setText(CredentialsUnreachableStatus(language));
            return;
        }
        if (answer.outcome == CredentialAnswer::Outcome::NoUserName) {
            ShowMessageBox(this, QMessageBox::Warning, AppTitle(),
                           CredentialsMissingMessage(language));
            btn_disconnClick();
            return;
        }
        credentials = answer.credentials;
    }
    s.UseAccountCredentials = credentials.useAccountCredentials;

    // One timestamp feeds both names, so the unique id contains the entry name.
    const QDateTime now = QDateTime::currentDateTime();
    s.PhonebookEntryName = PhonebookEntryNameAt(now);
    s.UniqueId = UniqueIdAt(now, RandomDigits(8));

    m_rasEdt->props = BuildDialEntry(protocol, sCheckBox1->isChecked(), language,
                                     s.PhonebookEntryName, s.LineServerAddress);
    m_rasEdt->UserName = credentials.userName;
    m_rasEdt->Password = credentials.password;

    // Routes are added once per session. The flag is set even when there is no plan or no route
    // type text, so later dials do not try again.
    if (!s.RoutesApplied) {
        const bool global = routetype->currentIndex() == 0;
        // Index 0 is global routing; any other choice needs non-empty text before routes are
        // added.
        if (m_routePlan && (global || !routetype->currentText().isEmpty()))
            m_routePlan->AddRoutes();
        s.RoutesApplied = true;
    }

    // Both writes must succeed, and the second is skipped when the first fails. The password copy
    // is cleared on both paths.
    if (m_rasEdt->PutAllEntryProps(s.PhonebookEntryName) != 0 ||
        m_rasEdt->PutDialProps(s.PhonebookEntryName) != 0) {
        m_rasEdt->Password.clear();
        ShowMessageBox(this, QMessageBox::Warning, AppTitle(), EntryWriteFailedMessage(language));
        btn_disconnClick();
        return;
    }
    // The entry holds the credentials now; keep no second copy.
    m_rasEdt->Password.clear();

    m_rasCon->EntryName = s.PhonebookEntryName;
    m_rasCon->PBLocation = 1;
    s.ConnHandle = 0;
    // ConnectEx runs only when the dial parameters were read. A non-zero code from either call is
    // shown together with the connection's status text.
    int result = m_rasCon->GetDialParams();
    if (result == 0)
        result = m_rasCon->ConnectEx(s.ConnHandle);
    if (result != 0) {
        statuslabel->setText(DialNotStartedStatus(result, m_rasCon->StatusStr(), language));
        // A failure undoes the start: the timers stop, the idle controls come back and the new
        // entry is removed.
        rast12->stop();
        statuscheck->stop();
        datecheck->stop();
        s.LinkUp = false;
        RestoreIdleControls();
        RemoveDialEntry();
        return;
    }

    // The dial has started, so the watching timers run and the start time is recorded.
    dialupstatus->start();
    Timer2->start();
    btn_conn->setEnabled(false);
    rast12->start();
    dialupcheck->start();
    datalabel->clear();
    s.ConnectStartTime = QDateTime::currentDateTime();

    // Only btn_connClick arms the change, and only when AutoChangeIntervalMs accepts the stored
    // setting and interval.
    if (armAutoChange) {
        if (const std::optional<int> ms =
                AutoChangeIntervalMs(s.AutoChangeIpSetting, s.AutoChangeIpInterval)) {
            autochangeline->setInterval(ScaledMs(*ms));
            autochangeline->start();
        }
    }
}

} // namespace voltari
