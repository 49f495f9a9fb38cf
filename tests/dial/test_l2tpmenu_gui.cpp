// The hidden L2TP command of the main window, and the start-up word on dialling.
#include "dial/l2tpcheck.h"
#include "platform/dialupservice.h"
#include "shell/language.h"
#include "shell/mainwindowtest.h"
#include "support/messageboxdriver.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// The name differs in case from the one in the check tests, and the lookups below still find the
// value.
const QString kValue = QStringLiteral("ProhibitIPSec");

class L2tpMenu : public test::MainWindowTest {
protected:
    // True only when the RasMan parameters key exists and holds the value.
    bool valueWritten()
    {
        return registry->keyExists(RegistryHive::LocalMachine, RasManParametersKey()) &&
               registry->valueExists(RegistryHive::LocalMachine, RasManParametersKey(), kValue);
    }
};

TEST_F(L2tpMenu, CancellingWritesNothing)
{
    Tfrmmain &main = openMain();
    // The command is hidden from the user but can still be triggered.
    EXPECT_FALSE(main.L2TPQ1->isVisible());
    // Answering the confirmation with No stops the command before anything is written.
    test::MessageBoxDriver boxes(QMessageBox::No);
    main.L2TPQ1->trigger();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("确定要强制生效L2TP的设置吗？"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes.seen()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes.seen()[0].title, AppTitle());
    EXPECT_FALSE(valueWritten());
}

TEST_F(L2tpMenu, ConfirmingWritesTheValueAndSaysSoInEachLanguage)
{
    struct Case {
        int language;
        QString question;
        QString done;
    };
    const Case cases[] = {
        {LanguageEnglish, QStringLiteral("Will force L2TP settings ?"),
         QStringLiteral("Have finished setting!\r\n\r\nTry to connect")},
        {LanguageSimplified, QStringLiteral("确定要强制生效L2TP的设置吗？"),
         QStringLiteral("强制生效OK!\r\n\r\n尝试继续连接")},
        {LanguageTraditional, QStringLiteral("確定要強制生效L2TP的設置嗎？"),
         QStringLiteral("強制生效完成,嘗試繼續連接")},
    };
    Tfrmmain &main = openMain();
    for (const Case &c : cases) {
        Session().LanguageCode = c.language;
        // Deleting the key each round makes every language write the value again, so a round
        // cannot pass on an earlier round's write.
        registry->deleteKey(RegistryHive::LocalMachine, RasManParametersKey());
        test::MessageBoxDriver boxes(QMessageBox::Yes);
        // No process table here: nothing is ended and nothing waits.
        main.L2TPQ1Click();
        // Two boxes are expected: the question, then the done message in the session's language.
        ASSERT_EQ(boxes.seen().size(), 2u);
        EXPECT_EQ(boxes.seen()[0].text, c.question);
        EXPECT_EQ(boxes.seen()[1].text, c.done);
        EXPECT_EQ(boxes.seen()[1].icon, QMessageBox::Information);
        EXPECT_EQ(boxes.seen()[1].buttons, QMessageBox::Ok);
        ASSERT_TRUE(valueWritten());
        EXPECT_EQ(registry->readDWord(RegistryHive::LocalMachine, RasManParametersKey(), kValue),
                  1u);
    }
}

// A dial-up service that cannot work on this machine.
class UnreadyDialUp final : public DialUpService {
public:
    // The dial, the entry write and readiness all return this one code.
    explicit UnreadyDialUp(int error) : m_error(error) {}
    int writeEntry(const DialEntry &) override { return m_error; }
    std::optional<DialEntry> readEntry(const QString &) override { return std::nullopt; }
    bool entryExists(const QString &) override { return false; }
    int deleteEntry(const QString &) override { return dialerror::CannotFindEntry; }
    int dial(const QString &, ProgressSink, quintptr &) override { return m_error; }
    LinkStatus status(quintptr) override { return {dialstate::Disconnected, 0}; }
    std::optional<LinkAddresses> addresses(quintptr) override { return std::nullopt; }
    std::optional<LinkCounters> counters(quintptr) override { return std::nullopt; }
    void resetCounters(quintptr) override {}
    int hangUp(quintptr, int) override { return dialerror::InvalidHandle; }
    std::optional<ActiveConnection> firstActive() override { return std::nullopt; }
    int readiness() override { return m_error; }

private:
    int m_error;
};

TEST_F(L2tpMenu, FirstShowSaysOnceWhenDiallingCannotWork)
{
    const std::pair<int, QString> cases[] = {
        {dialerror::AccessDenied,
         QStringLiteral("No right to dial or change routes: run as root or with CAP_NET_ADMIN")},
        {dialerror::CannotLoad, QStringLiteral("pppd is not installed: dialling cannot work")},
    };
    for (const auto &[error, text] : cases) {
        // Each round installs a fresh platform whose dial-up service fails with the case's code,
        // and only then opens the window.
        Platform record = platform();
        record.dialup = std::make_shared<UnreadyDialUp>(error);
        installPlatform(record);
        Session().LanguageCode = LanguageEnglish;
        Tfrmmain &main = openMain();
        // The first show puts the text for the code on the status label: AccessDenied names the
        // missing rights, CannotLoad the missing dialler.
        EXPECT_EQ(main.statuslabel->text(), text);
        // Later ticks of the first-show timer do not repeat the work.
        main.statuslabel->setText(QStringLiteral("other"));
        // A second tick after the text was changed leaves "other" in place, which proves the work
        // ran only once.
        main.mainshowTimer();
        EXPECT_EQ(main.statuslabel->text(), QStringLiteral("other"));
    }
}

} // namespace
} // namespace voltari
