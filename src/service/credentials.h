#pragma once

// Hashes and check codes the client sends; the salt words are build settings.

#include <QString>

namespace voltari {

struct LoginHashes {
    QString userHash;  // Md5Hex(Md5Hex(u) + user salt)
    QString passHash;  // Md5Hex(Md5Hex(p) + password salt)
    QString viewKey;   // 8 hex digits sent with the line list request
};

// u and p are the trimmed user name and password.
LoginHashes ComputeLoginHashes(const QString &userName, const QString &password);

struct CheckCodes {
    QString a;  // Md5Hex(UserHash + PassHash + first check salt)
    QString b;  // Md5Hex(a + second check salt)
};
CheckCodes ComputeCheckCodes(const QString &userHash, const QString &passHash);

// Md5Hex(a + the three-digit constant + b), sent with the dial credentials request.
QString ComputeDialCheckCode(const QString &checkCodeA, const QString &checkCodeB);

} // namespace voltari
