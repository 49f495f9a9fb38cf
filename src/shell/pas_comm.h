#pragma once

// The one process-wide session record. Written and read on the GUI thread only,
// except BatchProbeActive and LanguageCode, which probe workers read.

#include <QDateTime>
#include <QPersistentModelIndex>
#include <QString>

#include <atomic>
#include <memory>

namespace voltari {

class IniDocument;  // the INI-text object of the line and route catalogues
class RasConnection;
class RasStatistics;
class RasEntry;

struct SessionState {
    // Login and account
    bool LoggedIn = false;
    QString UserName;   // trimmed
    QString Password;   // trimmed; memory only
    QString UserHash;
    QString PassHash;
    QString ViewKey;
    QString CheckCodeA;
    QString CheckCodeB;
    QString CheckCode;
    QString AccountInfo;

    // Service and node information
    QString ServiceHost;
    QString AltServiceHost;
    QString ClientPublicIp;
    QString ServiceIp;
    QString ServerVersion;
    QString UpdateMode;
    QString UpdateUrl;
    QString UpdateChoice;
    QString RouteListOffered;
    QString RegisterUrl;
    QString RechargeUrl;
    QString PasswordUrl;
    QString AccountPagesUrl;
    int UpdateBalloonCount = 0;
    int ExpiryBalloonCount = 0;
    // Replaced whole when a new reply is loaded.
    std::shared_ptr<const IniDocument> LineCatalogue;
    std::shared_ptr<const IniDocument> RouteCatalogue;

    // Interface and housekeeping
    std::atomic<int> LanguageCode{0};
    QString MainShowPending;
    QString AppDir;  // with a trailing "/"
    int HotkeyId = 0;

    // Link state
    quintptr ConnHandle = 0;
    bool LinkUp = false;
    bool UseAccountCredentials = true;
    bool RoutesApplied = false;
    std::atomic<bool> BatchProbeActive{false};
    QDateTime ConnectStartTime;
    QString UniqueId;
    QString PhonebookEntryName;
    QString LineServerAddress;
    QString CurrentLineKind;
    QPersistentModelIndex CurrentLineNode;
    int SearchAreaIndex = 0;
    RasConnection *RasCon = nullptr;
    RasStatistics *RasPer = nullptr;
    RasEntry *RasEdt = nullptr;
    QString SavedLocalDns;
    QString DnsChanged;
    QString SavedDnsSource;

    // Settings mirrors: "2" on, "1" off; intervals as typed decimal seconds
    QString AutoChangeIpSetting;
    QString AutoChangeIpInterval;
    QString ClearCacheOnAutoChange;
    QString HotkeySetting;
    QString HotkeyName;
    QString ClearCacheOnHotkey;
    QString RedialSetting;
    QString RedialInterval;
    QString MinimizeToTraySetting;
};

SessionState &Session();

// Puts every field back to its start value (tests, and nothing else, need this).
void ResetSession();

} // namespace voltari
