/*
 * Derives the login hashes and check codes as MD5 hex strings from the user name, password and
 * build-time salt words. ComputeCheckCodes takes the two login hashes, and ComputeDialCheckCode
 * takes the two check codes it returns, so the three functions chain in that order.
 */
#include "service/credentials.h"

#include "buildsettings.h"
#include "textweb/codecs.h"

namespace voltari {

LoginHashes ComputeLoginHashes(const QString &userName, const QString &password)
{
    LoginHashes h;
    h.userHash = Md5Hex(Md5Hex(userName) + QString::fromLatin1(build::kUserSalt));
    h.passHash = Md5Hex(Md5Hex(password) + QString::fromLatin1(build::kPassSalt));
    const QString c = Md5Hex(userName + password);
    // mid(10, 22) keeps the last 22 of the 32 hex digits, and viewKey is the first 8 hex digits of
    // the MD5 of that tail.
    const QString t = Md5Hex(c).mid(10, 22);  // characters 11 to 32
    h.viewKey = Md5Hex(t).left(8);
    return h;
}

CheckCodes ComputeCheckCodes(const QString &userHash, const QString &passHash)
{
    CheckCodes codes;
    codes.a = Md5Hex(userHash + passHash + QString::fromLatin1(build::kCheckSaltA));
    codes.b = Md5Hex(codes.a + QString::fromLatin1(build::kCheckSaltB));
    return codes;
}

QString ComputeDialCheckCode(const QString &checkCodeA, const QString &checkCodeB)
{
    return Md5Hex(checkCodeA + QString::fromLatin1(build::kCheckConstant) + checkCodeB);
}

} // namespace voltari
