// The line view at scale, and a whole login up to the end of the main window's first show.
//   bench_lineview                    (offscreen; the login benchmark starts voltari-backend)
#include "backend/obscure.h"
#include "lines/linesort.h"
#include "lines/linetreemodel.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "service/linelist.h"
#include "service/pas_frmlogin.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/backendprocess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

#include <unistd.h>

using namespace voltari;

namespace {

// One small area first, then one area of `lines` lines.
QString catalogueText(int lines)
{
    // The small area comes first as index 0 and the 10,000-line area second as index 1.
    // BM_LoadArea10k switches between these two indexes.
    QString text = QStringLiteral("[小区]\r\n甲=%1,1%,1,1\r\n[大区]\r\n")
                       .arg(backend::LayeredEncodeB(QStringLiteral("127.0.0.1")));
    text.reserve(lines * 90);
    for (int i = 0; i < lines; ++i) {
        const QString address = QStringLiteral("127.0.%1.%2").arg(i / 250 % 250).arg(i % 250 + 1);
        text += QStringLiteral("线路-%1=%2,%3%,%4,1\r\n")
                    .arg(i)
                    .arg(backend::LayeredEncodeB(address))
                    .arg(i % 100)
                    .arg(i % 2);
    }
    return text;
}

// Points the platform at a JSON registry in a temporary directory, with no other services, and
// restores the previous platform on destruction. The destructor body runs before the members are
// destroyed, so the old platform is back before the directory is removed.
struct Sandbox {
    QTemporaryDir dir;
    Platform previous;
    Sandbox()
    {
        auto registry = std::make_shared<JsonRegistryStore>(dir.path() + QStringLiteral("/u"),
                                                            dir.path() + QStringLiteral("/m"));
        previous = installPlatform({registry, nullptr, nullptr});
        // Closing the main window then does not end the benchmark process.
        Tfrmmain::setExitProcessOnClose(false);
    }
    ~Sandbox() { installPlatform(std::move(previous)); }
};

// Choosing the 10,000-line area in the real window: rows into vt1, names into IPAddrTxt.
void BM_LoadArea10k(benchmark::State &state)
{
    Sandbox sandbox;
    ResetSession();
    // The session is reset and the catalogue loaded before the window is built, so the window
    // starts with the catalogue already loaded.
    LoadLineCatalogue(catalogueText(10000));
    Tfrmmain frm;
    frm.show();
    frm.mainshowTimer();
    for (auto _ : state) {
        // Passing through the small area means every timed switch loads the large area coming from
        // a different one.
        frm.AreaTxt2->setCurrentIndex(0);
        frm.AreaTxt2Change();
        frm.AreaTxt2->setCurrentIndex(1);
        frm.AreaTxt2Change();
        QCoreApplication::processEvents(); // the view lays out and paints the new rows
        if (frm.vt1Model->rowCount() != 10000)
            state.SkipWithError("area not loaded");
    }
    frm.FormClose();
}
BENCHMARK(BM_LoadArea10k)->Unit(benchmark::kMillisecond);

std::vector<ps> probedRows(int n)
{
    // The fixed seed makes every run produce the same rows.
    std::mt19937 random(42);
    std::vector<ps> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        rows[std::size_t(i)].name = QStringLiteral("线路-%1").arg(i);
        const unsigned r = random() % 10;
        // From r in 0 to 9, two values give "NA", one gives the other marker text, and seven give
        // a number from 0 to 899.
        rows[std::size_t(i)].delay = r < 2   ? QStringLiteral("NA")
                                     : r < 3 ? QStringLiteral("超时")
                                             : QString::number(random() % 900);
    }
    return rows;
}

void BM_SortOrderByDelay10k(benchmark::State &state)
{
    const std::vector<ps> rows = probedRows(10000);
    bool ascending = true;
    for (auto _ : state) {
        // Sorts on column 1, the delay, and flips the direction each iteration, so no run sorts
        // input that is already in its target order.
        benchmark::DoNotOptimize(SortedRowOrder(rows, 1, ascending));
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortOrderByDelay10k)->Unit(benchmark::kMillisecond);

// The re-sort of the tree: the model reorders its rows and keeps persistent indexes.
void BM_ModelSortByDelay10k(benchmark::State &state)
{
    LineTreeModel model;
    model.appendRows(probedRows(10000));
    // The persistent index makes the model update it on every reorder, so that work is part of the
    // timed cost.
    QPersistentModelIndex focused(model.index(5000, 0));
    for (auto _ : state) {
        model.setSortDirection(model.sortDirection() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
        model.sortRows();
    }
    benchmark::DoNotOptimize(focused.row());
}
BENCHMARK(BM_ModelSortByDelay10k)->Unit(benchmark::kMillisecond);

// From pressing the login button to the end of the first-show work, against a local
// voltari-backend with the demo data.
void BM_LoginToFirstShow(benchmark::State &state)
{
    test::BackendProcess backend;
    QString error;
    if (!backend.start(QStringLiteral(VOLTARI_DEMO_FIXTURE), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // The environment variables are set before the loop so that every login in it goes to the
    // local back end.
    qputenv("VOLTARI_CHECK_HOST", backend.checkHost().toUtf8());
    qputenv("VOLTARI_FALLBACK_HOST", backend.fallbackHost().toUtf8());
    Sandbox sandbox;
    for (auto _ : state) {
        ResetSession();
        Tfrmmain frm;
        QTimer driver;
        driver.setInterval(1);
        // A 1 ms timer polls the top-level widgets for a visible login window. It stops itself on
        // the first match, so it acts only once, then fills in the demo credentials and presses
        // login.
        QObject::connect(&driver, &QTimer::timeout, [&driver] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *login = qobject_cast<Tfrmlogin *>(w);
                if (!login || !login->isVisible())
                    continue;
                driver.stop();
                login->edt_user->setText(QStringLiteral("demo"));
                login->edt_pass->setText(QStringLiteral("demo123"));
                login->btn_loginClick();
                return;
            }
        });
        driver.start();
        if (!frm.FormCreate()) {
            state.SkipWithError("login failed");
            break;
        }
        frm.show();
        frm.mainshowTimer();
        // Closing the window and resetting the back end are excluded from the timing.
        state.PauseTiming();
        frm.FormClose();
        backend.reset(); // sessions of the account start afresh
        state.ResumeTiming();
    }
    qunsetenv("VOLTARI_CHECK_HOST");
    qunsetenv("VOLTARI_FALLBACK_HOST");
}
// The iteration count is fixed at 20 because each iteration is a full login.
BENCHMARK(BM_LoginToFirstShow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VOLTARI_NO_WEBENGINE", "1");
    QApplication app(argc, argv);
    // QApplication has already removed the Qt options from argc and argv, so benchmark::Initialize
    // sees only the remaining arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
