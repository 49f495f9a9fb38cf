/*
 * Implements the text helper objects: a text buffer with splitting, replacing and an HTTP fetch.
 * strings4 adds registry access through a RegistryStore reference, addressing the key opened by
 * OpenKey and the value named by SetValueName. The factories hand out shared pointers, and
 * NewStrings4 keeps the platform's store alive together with the object.
 */
#include "textweb/MYString.h"

#include "platform/platform.h"
#include "textweb/httpclient.h"

#include <cstdint>
#include <utility>

namespace voltari {

QStringList SplitPieces(const QString &text, const QString &separator, int maxPieces)
{
    if (separator.isEmpty())
        return {text};
    QStringList pieces;
    qsizetype from = 0;
    for (;;) {
        // The limit is checked before each search, so once maxPieces pieces exist the rest of the
        // text is dropped, not joined onto the last piece: "a|b|c" with 2 gives ["a", "b"].
        if (maxPieces > 0 && pieces.size() >= maxPieces)
            break;
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0) {
            pieces << text.mid(from); // the tail is kept even when empty
            break;
        }
        // Example: "a||b|" with "|" gives "a", skips the empty text between the two bars, gives
        // "b", then the empty tail, so ["a", "b", ""].
        if (at > from)
            pieces << text.mid(from, at - from);
        from = at + separator.size();
    }
    return pieces;
}

QString FetchUrlText(const QString &url)
{
    HttpRequest request;
    request.url = url;
    request.userAgent = "iisuser_class";
    request.accept = "text/html, */*";
    request.readTimeoutMs = 30000;
    // 8 MiB, that is 8388608 bytes.
    request.maxBodyBytes = qint64{8} * 1024 * 1024;
    const HttpResponse response = PerformHttp(request);
    // Any reply that is not 2xx gives the empty text rather than its body.
    if (!response.ok2xx())
        return {};
    return DecodeReply(response.body);
}

namespace {

template <std::size_t N>
std::array<QString, N> splitFields(const QString &text, const QString &separator)
{
    std::array<QString, N> fields;
    // Pieces are capped at N so every index fits; fields beyond the pieces found stay empty.
    const QStringList pieces = SplitPieces(text, separator, static_cast<int>(N));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        fields[static_cast<std::size_t>(i)] = pieces[i];
    return fields;
}

} // namespace

std::array<QString, 5> strings::Split5(const QString &separator) const
{
    return splitFields<5>(f_string, separator);
}

std::array<QString, 10> strings::Split10(const QString &separator) const
{
    return splitFields<10>(f_string, separator);
}

QString strings::GetText() const
{
    return f_string;
}

void strings::SetText(const QString &text)
{
    f_string = text;
}

QString strings::ReplaceText(const QString &oldText, const QString &newText, unsigned flags,
                             bool store)
{
    const Qt::CaseSensitivity cs = (flags & IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = f_string;
    // An empty oldText leaves the text unchanged; with store false the held text is never touched.
    if (!oldText.isEmpty()) {
        if (flags & ReplaceAll) {
            result.replace(oldText, newText, cs);
        } else {
            const qsizetype at = result.indexOf(oldText, 0, cs);
            if (at >= 0)
                result.replace(at, oldText.size(), newText);
        }
    }
    if (store)
        f_string = result;
    return result;
}

QString strings::FetchUrl(const QString &url, bool store)
{
    QString reply = FetchUrlText(url);
    if (store)
        f_string = reply;
    return reply;
}

strings4::strings4(RegistryStore &store) : f_reg(store)
{
}

void strings4::SetRootKey(RegistryHive root)
{
    f_root = root;
}

void strings4::SetValueName(const QString &name)
{
    f_name = name;
}

bool strings4::OpenKey(const QString &path, bool canCreate)
{
    f_key = path;
    f_openPath.clear(); // the key open before is closed; until another opens, the root is used
    QString target = f_prekey;
    if (!path.isEmpty()) {
        const QString rest = path.startsWith(u'\\') ? path.mid(1) : path;
        // Example: "\Run" and "Run" both open prefix + "\Run"; an empty path opens the prefix
        // itself.
        target = f_prekey + u'\\' + rest;
    }
    if (!f_reg.keyExists(f_root, target)) {
        if (!canCreate)
            return false;
        f_reg.createKey(f_root, target);
    }
    f_openPath = target;
    return true;
}

void strings4::WriteStringValue(const QString &text)
{
    // Writes go to the value named by the last SetValueName, in the key of the last successful
    // OpenKey.
    f_reg.writeString(f_root, f_openPath, f_name, text);
}

void strings4::WriteBoolValue(bool value)
{
    f_reg.writeDWord(f_root, f_openPath, f_name, value ? 1u : 0u);
}

QString strings4::ReadStringValue(bool store)
{
    // A missing value, the default value included, reads as empty text.
    QString text;
    if (f_reg.valueExists(f_root, f_openPath, f_name))
        text = f_reg.readString(f_root, f_openPath, f_name);
    if (store)
        f_string = text;
    return text;
}

bool strings4::ReadBoolValue()
{
    if (!f_reg.valueExists(f_root, f_openPath, f_name))
        return false;
    return f_reg.readDWord(f_root, f_openPath, f_name) != 0;
}

// Unlike the read and write methods, these take the value name as an argument and ignore f_name.
bool strings4::ValueExists(const QString &name)
{
    return f_reg.valueExists(f_root, f_openPath, name);
}

bool strings4::DeleteValue(const QString &name)
{
    return f_reg.deleteValue(f_root, f_openPath, name);
}

std::shared_ptr<Istrings> NewStrings()
{
    return std::make_shared<strings>();
}

namespace {

// Keeps the platform's store alive for as long as the helper object.
struct Strings4Holder {
    explicit Strings4Holder(std::shared_ptr<RegistryStore> store) : reg(std::move(store)), obj(*reg)
    {
    }
    // reg is declared before obj, so it is initialised first and obj's reference binds to a live
    // store.
    std::shared_ptr<RegistryStore> reg;
    strings4 obj;
};

} // namespace

std::shared_ptr<Istrings4> NewStrings4()
{
    std::shared_ptr<RegistryStore> reg = platform().registry;
    // Without an installed store this raises RegistryError here, before any object is made.
    if (!reg)
        throw RegistryError("no registry store installed");
    auto holder = std::make_shared<Strings4Holder>(std::move(reg));
    // The aliasing constructor shares ownership of the holder while pointing at its strings4, so
    // the store lives as long as any copy of the returned pointer.
    return {holder, &holder->obj};
}

} // namespace voltari
