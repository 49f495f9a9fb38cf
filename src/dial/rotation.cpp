// The automatic line change: disconnect, then dial the next row of the line tree.
#include "dial/rascomponents.h"
#include "lines/linetreemodel.h"
#include "shell/delay.h"
#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

namespace voltari {

void Tfrmmain::autochangelineTimer()
{
    const SessionState &s = Session();
    if (s.AutoChangeIpSetting != u"2")
        return;
    setStatus(Tr(u"ready to connect next line...", u"正在准备连接下一条线路"), true);
    Delay(1000);
    btn_disconn2Click();
    NextLineStep();
}

void Tfrmmain::NextLineStep()
{
    SessionState &s = Session();
    const QModelIndex current = s.CurrentLineNode;
    QModelIndex next;
    if (current.isValid())
        next = vt1Model->index(current.row() + 1, 0);
    if (!next.isValid())
        next = vt1Model->index(0, 0);
    if (!next.isValid())
        return; // an empty tree: the link stays down until the next tick or the user
    vt1->setCurrentIndex(next);
    s.CurrentLineNode = QPersistentModelIndex(next);
    IPAddrTxt->setCurrentIndex(
        IPAddrTxt->findText(vt1Model->row(next.row()).name, Qt::MatchFixedString));
    Delay(2000);
    btn_conn2Click();
}

} // namespace voltari
