// The three account windows against a back end that answers with hostile bodies: the
// window shows its own failure message (or the answer, when the body came through whole),
// never hangs, and stays open unless the change succeeded.
#include "dialogguitest.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"
#include "support/hostilemodes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using test::ReplyLeft;

class HostileAccountWindows : public test::AccountDialogTest,
                              public ::testing::WithParamInterface<test::HostileMode> {};

// A window filled with a change the back end accepts, and the button that sends it.
struct Filled {
    std::unique_ptr<QDialog> window;
    QPushButton *submit = nullptr;
};

struct Window {
    const char *name;
    const char16_t *page;
    std::function<Filled()> openFilled;
    const char16_t *succeeded;
    const char16_t *failed;
};

TEST_P(HostileAccountWindows, ShowTheirFailureOrTheAnswerAndNeverHang)
{
    const Window windows[] = {
        {"registration", test::kRegisterPage,
         [this] {
             auto w = open<TForm2>();
             w->UserID->setText(u"newbie8"_s);
             w->Upassword->setText(u"secret1"_s);
             w->Upassword2->setText(u"secret1"_s);
             w->User_Address->setText(u"Shanghai"_s);
             QPushButton *submit = w->sButton1;
             return Filled{std::move(w), submit};
         },
         u"注册成功", u"注册失败，请再试"},
        {"recharge", test::kRechargePage,
         [this] {
             auto w = open<TForm3>();
             w->UserID->setText(u"demo"_s);
             w->Upassword->setText(u"demo123"_s);
             w->mycardid->setText(u"100000000000000001"_s);
             w->mycardpass->setText(u"300000000001"_s);
             QPushButton *submit = w->sButton1;
             return Filled{std::move(w), submit};
         },
         u"充值成功", u"充值失败，请稍后再试"},
        {"password", test::kPasswordPage,
         [this] {
             auto w = open<TForm4>();
             w->UserID->setText(u"demo"_s);
             w->Upassword->setText(u"demo123"_s);
             w->Upassword1->setText(u"newpw1"_s);
             w->Upassword2->setText(u"newpw1"_s);
             QPushButton *submit = w->sButton1;
             return Filled{std::move(w), submit};
         },
         u"修改成功", u"修改失败，请稍后再试"},
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        ASSERT_TRUE(backend->reset());
        ASSERT_TRUE(backend->setFault(u"check"_s, QString::fromUtf16(window.page),
                                      QString::fromLatin1(GetParam().name)));
        const Filled filled = window.openFilled();

        QElapsedTimer clock;
        clock.start();
        const auto boxes = click(filled.submit);
        EXPECT_LT(clock.elapsed(), test::kHangBoundMs);

        // Only the page's own answer can tell of a change that succeeded.
        const bool answered = GetParam().left == ReplyLeft::Intact;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf16(answered ? window.succeeded : window.failed));
        EXPECT_EQ(filled.window->isVisible(), !answered);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileAccountWindows, ::testing::ValuesIn(test::kHostileModes),
                         test::HostileModeName);

} // namespace
} // namespace voltari
