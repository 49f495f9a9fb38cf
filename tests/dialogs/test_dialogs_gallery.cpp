// Screenshots of the account and settings windows in the three languages, for people to look at.
#include "dialogguitest.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"
#include "dialogs/Unit7.h"
#include "shell/appstyle.h"
#include "shell/language.h"
#include "shell/pas_comm.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace voltari {
namespace {

using DialogGallery = test::AccountDialogTest;

// For each language, fills the three account windows and two settings-window variants and saves
// each as window-language.png under VOLTARI_GALLERY_DIR. The files are only checked to be
// non-empty.
TEST_F(DialogGallery, AccountWindowsInThreeLanguages)
{
    InstallAppLook();
    const QString out = QStringLiteral(VOLTARI_GALLERY_DIR);
    // mkpath also succeeds when the directory already exists, so reruns do not stop here.
    ASSERT_TRUE(QDir().mkpath(out));
    const struct {
        int code;
        const char *name;
    } languages[] = {{LanguageSimplified, "simplified"},
                     {LanguageEnglish, "english"},
                     {LanguageTraditional, "traditional"}};

    // Waits until the window is exposed before grabbing it, so the picture shows a painted window.
    // The test stops if the window never shows or the file cannot be written.
    const auto save = [&](QWidget &w, const char *window, const char *language) {
        ASSERT_TRUE(waitExposed(&w));
        const QString file =
            out + u"/"_s + QLatin1String(window) + u"-"_s + QLatin1String(language) + u".png"_s;
        ASSERT_TRUE(w.grab().save(file));
        EXPECT_GT(QFileInfo(file).size(), 0);
    };
    for (const auto &language : languages) {
        // Set before this round's windows are built, so each window is constructed under that
        // language.
        Session().LanguageCode = language.code;

        TForm2 registration;
        registration.show();
        registration.UserID->setText(u"newbie7"_s);
        registration.Upassword->setText(u"secret1"_s);
        registration.Upassword2->setText(u"secret1"_s);
        registration.User_QQ->setText(u"12345678"_s);
        save(registration, "register", language.name);

        TForm3 recharge;
        recharge.show();
        recharge.UserID->setText(u"demo"_s);
        recharge.Upassword->setText(u"demo123"_s);
        recharge.mycardid->setText(u"100000000000000001"_s);
        recharge.mycardpass->setText(u"300000000001"_s);
        save(recharge, "recharge", language.name);

        // Only the name and old password are filled; the new-password boxes stay empty in the
        // picture.
        TForm4 password;
        password.show();
        password.UserID->setText(u"demo"_s);
        password.Upassword->setText(u"demo123"_s);
        save(password, "password", language.name);

        // The settings window, also as it is without routing modes.
        for (const bool modes : {true, false}) {
            // "2" is used for the picture named settings, "1" for settings-nomodes.
            Session().RouteListOffered = modes ? u"2"_s : u"1"_s;
            // With no parent, Qt shows it as its own top-level window.
            TForm7 settings(nullptr);
            settings.show();
            save(settings, modes ? "settings" : "settings-nomodes", language.name);
        }
    }
}

} // namespace
} // namespace voltari
