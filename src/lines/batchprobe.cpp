// The main window's batch probing: btn_speed, Timer1 and the counter label.
#include "lines/batchprober.h"
#include "lines/linetreemodel.h"
#include "lines/probing.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace voltari {

namespace {

// The button keeps its designed width; a longer caption ("Pause Speed") gets a smaller font
// instead of being clipped.
void setFittingCaption(QPushButton *button, const QString &caption)
{
    button->setText(caption);
    // Starts from the parent's font, not the button's own, so an earlier shrink does not carry
    // over to a shorter caption.
    QFont font = button->parentWidget() ? button->parentWidget()->font() : button->font();
    const int room = button->width() - 8;
    // Shrinks in half-point steps and stops at 6 points even if the caption still does not fit in
    // the button width less 8 pixels.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(caption) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button->setFont(font);
}

} // namespace

void Tfrmmain::btn_speedClick()
{
    if (IPAddrTxt->currentText().trimmed().isEmpty()) {
        IPAddrTxt->setFocus();
        return;
    }
    sb001->clear();
    SessionState &s = Session();
    const int language = s.LanguageCode.load();
    BatchProber *prober = BatchProber::of(this);
    // The caption is the only on/off state here: a caption that does not say running means this
    // click starts probing.
    if (!ProbeCaptionSaysRunning(btn_speed->text(), language)) {
        // Starting always re-sorts by delay ascending, so measured lines rise above unmeasured
        // ones as results arrive.
        vt1Model->setSortColumn(1);
        vt1Model->setSortDirection(Qt::AscendingOrder);
        vt1->header()->setSortIndicator(1, Qt::AscendingOrder);
        // Set before the prober starts, because the feeder loop runs only while this flag is true.
        s.BatchProbeActive = true;
        prober->start();
        setFittingCaption(btn_speed, ProbePauseCaption(language));
        Timer1->start();
        return;
    }
    // Cleared first, so results still arriving are dropped by deliver while the prober stops.
    s.BatchProbeActive = false;
    setFittingCaption(btn_speed, ProbeStartCaption(language));
    vt1Model->sortRows();
    prober->stop();
    lbl_info->setText(ProbeStoppedCounterText());
    Timer1->stop();
}

void Tfrmmain::Timer1Timer()
{
    // Between pass ends, the timer keeps the order and the queue counter current.
    vt1Model->sortRows();
    UpdateProbeCounter();
}

void Tfrmmain::UpdateProbeCounter()
{
    const BatchProber *prober = BatchProber::of(this);
    lbl_info->setText(ProbeCounterText(prober->queuedTasks(), prober->workerThreads()));
}

void ShowNoIcmpNotice(Tfrmmain *window)
{
    const QString notice = NoIcmpMessage(Session().LanguageCode.load());
    window->sb001->setText(notice);
    // sb001 is hidden; the visible status line tells the user too.
    window->statuslabel->setText(notice);
}

void StopBatchProbe(Tfrmmain *window)
{
    // Uses find rather than of, so exiting without a prober does nothing and creates none.
    if (BatchProber *prober = BatchProber::find(window)) {
        prober->stop();
        window->lbl_info->setText(ProbeStoppedCounterText());
    }
}

} // namespace voltari
