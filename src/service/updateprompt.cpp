/*
 * Supplies the texts of the update window and the tray balloon and decides each reminder timer
 * tick. The tick reuses DecideVersion, so the reminder follows the same version rule as the login.
 */
#include "service/updateprompt.h"

#include "service/loginsequence.h"
#include "shell/language.h"

namespace voltari {

namespace {
constexpr const char16_t *kNewerVersionEn =
    u"There have been updated version, the old version may not be available, we strongly "
    u"recommend that you download the latest version";
} // namespace

UpdateWindowTexts UpdateWindowTextsFor(int languageCode)
{
    return {
        DisplayText(languageCode, u"Update", u"软件更新"),
        DisplayText(languageCode, kNewerVersionEn, u"已经有新版，请立即下载更新，否则可能无法使用"),
        DisplayText(languageCode, u"Download", u"立即下载"),
        DisplayText(languageCode, u"Cancel", u"下次再说")};
}

ReminderTick UpdateReminderTick(int balloonCount, const QString &serverVersion)
{
    // Counts 0 and 1 may each show a balloon; at 2 the timer stops and the count stays, so at most
    // two balloons appear.
    if (balloonCount > 1)
        return {true, false, balloonCount};
    // An empty update mode is passed, so only OfferUpdate or Continue can come back and only the
    // version matters.
    const bool newer = DecideVersion(serverVersion, QString()) != VersionDecision::Continue;
    return {false, newer, balloonCount + 1};
}

BalloonText UpdateReminderBalloon(int languageCode)
{
    return {DisplayText(languageCode, u"Update Info", u"更新提示"),
            DisplayText(languageCode, kNewerVersionEn, u"已经有更新版本，强烈建议您下载最新版本")};
}

} // namespace voltari
