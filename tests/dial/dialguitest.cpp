/*
 * Runs each dial test against a reference back end started from the dial fixture inside the test's
 * network namespace, with the client pointed at that back end through environment variables. SetUp
 * then installs a platform built from a JSON registry in a temporary folder, a netlink IP helper
 * and the line-server dial-up service, and keeps the platform it replaced. TearDown closes the
 * window and puts that platform back. login records the namespace's route table after the window's
 * first-show work, and addedRoutes compares against that record, so only routes added after login
 * count.
 */
#include "dial/dialguitest.h"

#include "lines/linetreemodel.h"
#include "platform/linux/jsonregistrystore.h"
#include "platform/linux/lineserverdialup.h"
#include "platform/linux/netlinkiphelper.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"
#include "support/logindriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QTreeView>

namespace voltari::test {

void DialGuiTest::SetUp()
{
    VOLTARI_REQUIRE_SANDBOX(sandbox);
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(backend.start(QStringLiteral(VOLTARI_DIAL_FIXTURE), &error)) << error.toStdString();
    ASSERT_GT(backend.linePort(), 0);

    // The environment guards are pushed before the dial-up service is built from the environment,
    // and they stay in m_env until TearDown clears it.
    m_env.push_back(std::make_unique<EnvGuard>("VOLTARI_NO_WEBENGINE", "1"));
    m_env.push_back(std::make_unique<EnvGuard>("VOLTARI_CHECK_HOST", backend.checkHost().toUtf8()));
    m_env.push_back(
        std::make_unique<EnvGuard>("VOLTARI_FALLBACK_HOST", backend.fallbackHost().toUtf8()));
    m_env.push_back(std::make_unique<EnvGuard>("VOLTARI_LINE_PORT",
                                               QByteArray::number(backend.linePort())));

    ResetSession();
    registry = std::make_shared<JsonRegistryStore>(dir.filePath(QStringLiteral("user")),
                                                   dir.filePath(QStringLiteral("machine")));
    dialup = std::make_shared<LineServerDialUp>(LineServerDialUp::optionsFromEnvironment());
    m_previous = installPlatform({registry, nullptr, std::make_shared<NetlinkIpHelper>(), nullptr,
                                  dialup});
    // m_installed is set only after installPlatform has run, so a SetUp that stops at an earlier
    // ASSERT makes TearDown skip restoring a platform it never replaced.
    m_installed = true;
    Tfrmmain::setExitProcessOnClose(false);
}

void DialGuiTest::TearDown()
{
    // The window is closed before the platform is put back, so its closing work still runs on the
    // test platform.
    if (frm)
        frm->FormClose();
    frm.reset();
    if (m_installed)
        installPlatform(std::move(m_previous));
    dialup.reset();
    Tfrmmain::setExitProcessOnClose(true);
    ResetSession();
    m_env.clear();
}

Tfrmmain &DialGuiTest::login(int languageIndex)
{
    frm = std::make_unique<Tfrmmain>();
    {
        LoginDriver driver(languageIndex, QStringLiteral("demo"), QStringLiteral("demo123"));
        EXPECT_TRUE(frm->FormCreate());
    }
    frm->show();
    frm->mainshowTimer();
    m_baseRoutes = sandbox.mainTable();
    return *frm;
}

void DialGuiTest::chooseLine(const QString &name)
{
    for (int r = 0; r < frm->vt1Model->rowCount(); ++r) {
        if (frm->vt1Model->row(r).name != name)
            continue;
        frm->vt1->setCurrentIndex(frm->vt1Model->index(r, 0));
        frm->vt1Click();
        ASSERT_EQ(frm->IPAddrTxt->currentText(), name);
        return;
    }
    FAIL() << "no line " << name.toStdString();
}

void DialGuiTest::press(QWidget *button)
{
    // The handler runs to its end here; boxes it opens are answered by the test's driver.
    qobject_cast<QAbstractButton *>(button)->click();
}

bool DialGuiTest::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QStringList DialGuiTest::addedRoutes()
{
    QStringList added;
    for (const QString &line : sandbox.mainTable()) {
        if (!m_baseRoutes.contains(line))
            added.append(line);
    }
    return added;
}

// Keeps the last matching login, so the latest user seen on that server wins.
QString DialGuiTest::lastLineUser(const QString &server) const
{
    const std::optional<BackendProcess::LineReport> report = backend.lineReport();
    if (!report)
        return {};
    QString user;
    for (const BackendProcess::LineLogin &login : report->logins) {
        if (login.server == server)
            user = login.user;
    }
    return user;
}

} // namespace voltari::test
