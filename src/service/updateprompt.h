#pragma once

// The update window's texts and the tray reminder that follows a login which found a
// newer client.

#include <QString>

namespace voltari {

struct UpdateWindowTexts {
    QString caption;
    QString message;
    QString download;
    QString cancel;
};
UpdateWindowTexts UpdateWindowTextsFor(int languageCode);

// UpdateChoice after the user chose to download.
inline constexpr const char16_t *kUpdateChosen = u"2";

// One tick of the reminder timer: with more than one balloon shown the timer stops;
// otherwise a balloon when the newer version is still announced, and the count goes up.
struct ReminderTick {
    bool stopTimer = false;
    bool showBalloon = false;
    int balloonCount = 0; // the new count
};
ReminderTick UpdateReminderTick(int balloonCount, const QString &serverVersion);

struct BalloonText {
    QString title;
    QString text;
};
BalloonText UpdateReminderBalloon(int languageCode);

inline constexpr int kBalloonTimeoutMs = 10000;

} // namespace voltari
