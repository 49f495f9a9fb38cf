// Screenshots of the login and update windows in the three languages, for people to look at.
#include "loginguitest.h"

#include "service/Unit6.h"
#include "service/pas_frmlogin.h"
#include "shell/appstyle.h"
#include "shell/browserview.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using LoginGallery = test::LoginGuiTest;

const char *const kLanguageNames[] = {"simplified", "english", "traditional"};

TEST_F(LoginGallery, LoginAndUpdateWindowsInThreeLanguages)
{
    // The real banner page, served by the test's back end. Under AddressSanitizer the
    // browser engine's own library trips the sized-delete check, so the placeholder stands in.
#if defined(__SANITIZE_ADDRESS__)
    const std::optional<QByteArray> engine = QByteArray("1");
#else
    const std::optional<QByteArray> engine;
#endif
    test::EnvGuard web("VOLTARI_NO_WEBENGINE", engine);
    test::EnvGuard browserDir("VOLTARI_BROWSER_DIR", dir.filePath(u"browser"_s).toUtf8());

    InstallAppLook(); // the client's font, as the windows are laid out for it
    const QString out = QStringLiteral(VOLTARI_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    mainWindow();
    for (int index = 0; index < 3; ++index) {
        const QString language = QString::fromLatin1(kLanguageNames[index]);
        auto w = openLogin();
        w->lang->setCurrentIndex(index);
        w->langChange();
        w->edt_user->setText(u"demo"_s);
        w->edt_pass->setText(u"demo123"_s);
        QSignalSpy loaded(w->wb1, &BrowserView::loadFinished);
        w->wb1->setUrl(QUrl(u"http://"_s + backend->checkHost() + u"/qxclient25/top.htm"_s));
        if (!w->wb1->isPlaceholder())
            loaded.wait(15000);
        QTest::qWait(300); // let the page paint
        const QString loginFile = out + u"/login-"_s + language + u".png"_s;
        ASSERT_TRUE(w->grab().save(loginFile));
        EXPECT_GT(QFileInfo(loginFile).size(), 0);

        TForm6 update;
        update.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&update));
        const QString updateFile = out + u"/update-"_s + language + u".png"_s;
        ASSERT_TRUE(update.grab().save(updateFile));
        EXPECT_GT(QFileInfo(updateFile).size(), 0);
    }
    BrowserView::shutDownAll();
}

} // namespace
} // namespace voltari
