#pragma once

// The reference-counted text-and-web helper object: a piece of text with
// splitting, replacing, an HTTP GET into it and, in its richest form, registry access.

#include "platform/registrystore.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace voltari {

// The split rule every reply parser relies on: at each occurrence of the separator
// (exact, case-sensitive) the text before it becomes a piece only when not empty;
// the text after the last separator is always a piece, even when empty.
// At most maxPieces pieces are returned (0 = all).
QStringList SplitPieces(const QString &text, const QString &separator, int maxPieces = 0);

// HTTP GET with the helper object's rules: fresh connection, User-Agent "iisuser_class",
// 30000 ms read time-out, redirects to http/https only, body decoded with the reply code
// page. Any failure, a status outside 2xx or a body over 8 MiB gives the empty text.
QString FetchUrlText(const QString &url);

enum ReplaceFlag : unsigned { ReplaceAll = 1u, IgnoreCase = 2u };

class Istrings {
public:
    virtual ~Istrings() = default;

    virtual std::array<QString, 5> Split5(const QString &separator) const = 0;
    virtual std::array<QString, 10> Split10(const QString &separator) const = 0;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString &text) = 0;
    // Without ReplaceAll only the first occurrence is replaced.
    virtual QString ReplaceText(const QString &oldText, const QString &newText, unsigned flags,
                                bool store) = 0;
    virtual QString FetchUrl(const QString &url, bool store) = 0;
};

class Istrings2 : public virtual Istrings {};
class Istrings3 : public virtual Istrings2 {};

// Registry operations raise RegistryError to the caller.
class Istrings4 : public virtual Istrings3 {
public:
    virtual void SetRootKey(RegistryHive root) = 0;
    virtual void SetValueName(const QString &name) = 0;
    // Closes the key open before; opens prefix + "\" + path (one leading "\" dropped).
    // Returns false when the key does not exist and may not be created.
    virtual bool OpenKey(const QString &path, bool canCreate) = 0;
    virtual void WriteStringValue(const QString &text) = 0;
    virtual void WriteBoolValue(bool value) = 0;
    // Missing value: empty text. A value of the other type raises.
    virtual QString ReadStringValue(bool store) = 0;
    // Missing value: false; DWORD other than 0: true.
    virtual bool ReadBoolValue() = 0;
    virtual bool ValueExists(const QString &name) = 0;
    // Removes a value of the open key; false when it did not exist.
    virtual bool DeleteValue(const QString &name) = 0;
};

class strings : public virtual Istrings {
public:
    std::array<QString, 5> Split5(const QString &separator) const override;
    std::array<QString, 10> Split10(const QString &separator) const override;
    QString GetText() const override;
    void SetText(const QString &text) override;
    QString ReplaceText(const QString &oldText, const QString &newText, unsigned flags,
                        bool store) override;
    QString FetchUrl(const QString &url, bool store) override;

protected:
    QString f_string;
};

class strings2 : public strings, public virtual Istrings2 {};
class strings3 : public strings2, public virtual Istrings3 {};

class strings4 : public strings3, public virtual Istrings4 {
public:
    // The store must outlive the object. Root: HKEY_CURRENT_USER.
    explicit strings4(RegistryStore &store);

    void SetRootKey(RegistryHive root) override;
    void SetValueName(const QString &name) override;
    bool OpenKey(const QString &path, bool canCreate) override;
    void WriteStringValue(const QString &text) override;
    void WriteBoolValue(bool value) override;
    QString ReadStringValue(bool store) override;
    bool ReadBoolValue() override;
    bool ValueExists(const QString &name) override;
    bool DeleteValue(const QString &name) override;

private:
    RegistryStore &f_reg;
    RegistryHive f_root = RegistryHive::CurrentUser;
    QString f_prekey;
    QString f_key;       // as given to OpenKey
    QString f_openPath;  // the key actually open below the root
    QString f_name;
};

std::shared_ptr<Istrings> NewStrings();
// Uses the platform's registry store.
std::shared_ptr<Istrings4> NewStrings4();

} // namespace voltari
