#pragma once

// Which credentials a line is dialled with: the account's own, a composite user name, or
// a name and password the service issues for the line's server.

#include <QString>

namespace voltari {

struct DialCredentials {
    QString userName;
    QString password;
    bool useAccountCredentials = true; // false: the service issued both
};

// Kinds "1" and "3" to "7" are dialled without asking the service.
bool KindNeedsCredentialRequest(const QString &kind);
// The credentials of such a kind: the account's, with "iwybafqrx8" + kind + "\" before the
// user name for kinds "3" to "7".
DialCredentials CredentialsForKind(const QString &kind, const QString &userName,
                                   const QString &password);

struct CredentialAnswer {
    enum class Outcome {
        NoReply,     // the request failed or the reply was empty
        Credentials, // dial with these
        NoUserName,  // the reply named nobody (or only half of the credentials)
    };
    Outcome outcome = Outcome::NoReply;
    DialCredentials credentials;
};

// Reads the credential endpoint's reply: the token T, issued credentials split by S1, or a
// composite name split by S2.
CredentialAnswer ReadCredentialReply(const QString &reply, const QString &userName,
                                     const QString &password);

// Posts the request (4000 ms read time-out) to the service host and reads the reply.
CredentialAnswer RequestDialCredentials(const QString &serviceHost, const QString &serverAddress,
                                        const QString &userName, const QString &password,
                                        const QString &checkCode);

} // namespace voltari
