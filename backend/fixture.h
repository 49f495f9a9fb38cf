#pragma once

// The back end's data: accounts, prepaid cards, the line catalogue, routing modes and
// node information, read from a JSON fixture (format in backend/fixtures/README.md).

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace voltari::backend {

enum class AccountState { Normal, Expired, UsedUp, Error };
enum class CardState { Unused, Used, Expired };

// The fixture's names of account states: "normal", "expired", "used-up", "error".
const std::vector<std::pair<const char16_t *, AccountState>> &AccountStateNames();
std::optional<AccountState> ParseAccountState(const QString &name);

// What the credential endpoint answers for a line.
enum class CredentialReply {
    Account,   // token T: dial with the account's own name and password
    Issued,    // a name and password issued by the service
    Composite, // a composite user name with the account's password
    Refused    // no credentials: the client says it cannot query the line
};

struct Account {
    QString name;
    QString password;
    AccountState state = AccountState::Normal;
    int daysLeft = 0;
    int maxSessions = 1; // 0: no limit
};

struct Card {
    QString number;
    QString password;
    CardState state = CardState::Unused;
    int days = 0;
};

struct Line {
    QString name;
    QString nameEn; // empty: same as name
    QString nameTw; // empty: same as name
    QString server;
    QString rate;
    int l2tp = 0;
    QString mark;
    CredentialReply reply = CredentialReply::Account;
    QString issuedUser;     // empty: derived from the server and account
    QString issuedPassword; // empty: derived from the server and account
    QString compositeUser;  // "{user}" stands for the account name
};

struct Area {
    QString name;
    QString nameEn;
    QString nameTw;
    std::vector<Line> lines;
};

struct RoutingMode {
    QString name;
    QString nameEn;
    QString nameTw;
    QStringList networks; // "a.b.c.d mask"
};

struct NodeInfo {
    QString clientIp;  // empty: the request's remote address
    QString serviceIp; // empty: the address the request arrived at
    QString serverVersion = QStringLiteral("2.5");
    QString updateMode = QStringLiteral("1");
    QString updateUrl;
    QString serviceHost;    // field 3 when asked on the check port
    QString altServiceHost; // field 3 when asked on the fallback port
    QString routeListOffered = QStringLiteral("2");
};

struct Fixture {
    NodeInfo node;
    bool registrationOpen = true;
    int newAccountDays = 3;
    int newAccountMaxSessions = 1;
    qint64 sessionTtlMs = 2 * 218000; // two report intervals
    std::vector<Account> accounts;
    std::vector<Card> cards;
    std::vector<Area> areas;
    std::vector<RoutingMode> routingModes;
};

// Reads a fixture; "{check}" and "{fallback}" inside string values become the two
// hosts. Returns nothing and sets error when the file cannot be read or is invalid.
std::optional<Fixture> LoadFixture(const QString &path, const QString &checkHost,
                                   const QString &fallbackHost, QString *error);
std::optional<Fixture> ParseFixture(const QByteArray &json, const QString &checkHost,
                                    const QString &fallbackHost, QString *error);

} // namespace voltari::backend
