// Screenshots of the main window after a real login against the reference back end, in the
// three languages, for people to look at. Asserts only that the pictures were written.
#include "lines/linetreemodel.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/platform.h"
#include "service/pas_frmlogin.h"
#include "shell/appstyle.h"
#include "shell/browserview.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/backendprocess.h"
#include "support/logindriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

class Gallery : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new test::BackendProcess;
        QString error;
        ASSERT_TRUE(backend->start(QStringLiteral(VOLTARI_DEMO_FIXTURE), &error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(backend, nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The browser engine trips the sanitizers inside itself: placeholders there.
        qputenv("VOLTARI_NO_WEBENGINE", "1");
#else
        // The real pages, so the pictures show what a user sees.
        qunsetenv("VOLTARI_NO_WEBENGINE");
#endif
        qputenv("VOLTARI_BROWSER_DIR", m_dir.filePath(u"browser"_s).toUtf8());
        qputenv("VOLTARI_CHECK_HOST", backend->checkHost().toUtf8());
        qputenv("VOLTARI_FALLBACK_HOST", backend->fallbackHost().toUtf8());
        InstallAppLook();
        ResetSession();
        auto registry = std::make_shared<JsonRegistryStore>(m_dir.path() + u"/user"_s,
                                                            m_dir.path() + u"/machine"_s);
        m_previous = installPlatform({registry, nullptr, nullptr});
        Tfrmmain::setExitProcessOnClose(false);
    }

    void TearDown() override
    {
        installPlatform(std::move(m_previous));
        Tfrmmain::setExitProcessOnClose(true);
        qunsetenv("VOLTARI_CHECK_HOST");
        qunsetenv("VOLTARI_FALLBACK_HOST");
        qunsetenv("VOLTARI_BROWSER_DIR");
        ResetSession();
    }

    static inline test::BackendProcess *backend = nullptr;
    QTemporaryDir m_dir;
    Platform m_previous;
};

TEST_F(Gallery, MainWindowInEachLanguage)
{
    const QString folder = QStringLiteral(VOLTARI_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<int, QString> languages[] = {
        {0, u"main-simplified.png"_s}, {1, u"main-english.png"_s}, {2, u"main-traditional.png"_s}};
    for (const auto &[index, file] : languages) {
        ResetSession();
        Tfrmmain frm;
        {
            test::LoginDriver driver(index, u"demo"_s, u"demo123"_s);
            ASSERT_TRUE(frm.FormCreate()) << file.toStdString();
        }
        frm.show();
        frm.mainshowTimer();
        ASSERT_GT(frm.vt1Model->rowCount(), 2);
        // A measured line or two, and the focus on the second row, to show the colours.
        frm.vt1Model->setDelay(0, u"35"_s);
        frm.vt1Model->setDelay(1, u"260"_s);
        frm.vt1Model->setDelay(2, u"420"_s);
        const QRect row = frm.vt1->visualRect(frm.vt1Model->index(1, 0));
        QTest::mouseClick(frm.vt1->viewport(), Qt::LeftButton, {}, row.center());
        // Pages that do not load in time are pictured as they are.
        const bool loaded = QTest::qWaitFor(
            [&] { return frm.web1->pageLoaded() && frm.web2->pageLoaded(); }, 15000);
        if (!loaded)
            std::fprintf(stderr, "pages not loaded for %s\n", qPrintable(file));
        QTest::qWait(500);

        const QString path = QDir(folder).filePath(file);
        QFile::remove(path);
        ASSERT_TRUE(frm.grab().save(path)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path));
        frm.FormClose();
    }
}

} // namespace
} // namespace voltari
