#pragma once

// Batch latency probing: the probe parameters and what a probe result does to a row.

#include "platform/icmpecho.h"

#include <QString>

namespace voltari {

inline constexpr int kProbePayloadBytes = 56;
inline constexpr int kProbeTtl = 64;
inline constexpr int kProbeTimeoutMs = 4000;
inline constexpr int kFeederPacingMs = 50;
inline constexpr int kProbeWorkersMin = 10;
inline constexpr int kProbeWorkersMax = 40;
inline constexpr int kProbeSortIntervalMs = 2000;

EchoRequest ProbeRequest(const QString &ip);

// Whole part of 0.9 x the round trip in milliseconds: 47 ms shows as 42.
int ProbeDelayMs(qint64 rttMicros);

// "Unknown" / "禁ping": the delay of a line that did not answer.
QString NoReplyText(int languageCode);

struct ProbeOutcome {
    bool store = false;    // false: the row keeps what it has
    QString delay;         // the row's new delay text
    bool lost = false;     // count one more probe without reply
    bool noSocket = false; // ICMP is not available to this process at all
};

ProbeOutcome ProbeOutcomeFor(const EchoResult &result, int languageCode);

// The status bar text when no ICMP socket can be opened.
QString NoIcmpMessage(int languageCode);

// btn_speed: "Bat Speed" while idle, "Pause Speed" while probing.
QString ProbeStartCaption(int languageCode);
QString ProbePauseCaption(int languageCode);
bool ProbeCaptionSaysRunning(const QString &caption, int languageCode);

// lbl_info: queued tasks "/" worker threads; "PNA/PNA" once the feeder stopped.
QString ProbeCounterText(int queued, int threads);
QString ProbeStoppedCounterText();

} // namespace voltari
