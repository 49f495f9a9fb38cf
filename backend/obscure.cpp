#include "backend/obscure.h"

#include "buildsettings.h"

#include <QCryptographicHash>

namespace voltari::backend {

namespace {

QByteArray base64(const QByteArray &bytes)
{
    return bytes.toBase64();
}

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString setting(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

QString Md5Hex(const QString &text)
{
    return latin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString EncodeBase64Text(const QString &text)
{
    return latin1(base64(text.toUtf8()));
}

QByteArray UnswapBlocks(const QByteArray &text, int k)
{
    const qsizetype n = text.size();
    const qsizetype block = k;
    if (block <= 0 || n <= block)
        return text;
    if (n >= 2 * block) // two whole blocks: the swap is its own inverse
        return text.mid(block, block) + text.left(block) + text.mid(2 * block);
    // The swap moved the short tail (n - k characters) in front of the first block.
    return text.mid(n - block) + text.left(n - block);
}

QString LayeredEncodeB(const QString &text)
{
    QByteArray s = UnswapBlocks(base64(text.toUtf8()), 4);
    s = UnswapBlocks(base64(s), 7);
    return latin1(UnswapBlocks(base64(s), 5));
}

QString LayeredEncodeA(const QString &text)
{
    const QByteArray plain = text.toUtf8();
    QByteArray s = UnswapBlocks(base64(plain), 3);
    s = UnswapBlocks(base64(s), 6);
    // The decoder drops eight characters here; derive them from the text so that the
    // same credentials always give the same reply.
    s = Md5Hex(text).left(8).toLatin1() + s;
    s = UnswapBlocks(base64(s), 5);
    s = UnswapBlocks(base64(s), 6);
    for (int i = 0; i < 4; ++i)
        s = base64(s);
    return latin1(s);
}

QString ViewKey(const QString &user, const QString &password)
{
    const QString t = Md5Hex(Md5Hex(user + password)).mid(10, 22);
    return Md5Hex(t).left(8);
}

QString CheckCode(const QString &user, const QString &password)
{
    const QString userHash = Md5Hex(Md5Hex(user) + setting(build::kUserSalt));
    const QString passHash = Md5Hex(Md5Hex(password) + setting(build::kPassSalt));
    const QString a = Md5Hex(userHash + passHash + setting(build::kCheckSaltA));
    const QString b = Md5Hex(a + setting(build::kCheckSaltB));
    return Md5Hex(a + setting(build::kCheckConstant) + b);
}

} // namespace voltari::backend
