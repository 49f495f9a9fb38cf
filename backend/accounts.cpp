// Account exchanges: user check, expiry check, registration, recharge, password change.
#include "backend/backend.h"

#include "backend/traditional.h"

namespace voltari::backend {

namespace {

// True only for a non-empty name made solely of ASCII letters and digits. Any other character,
// such as a space, an underscore or a non-ASCII letter, rejects it.
bool lettersAndDigits(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

// Shown after the user name in the main window.
QString accountInfo(Variant variant, int days)
{
    // En gets English text and Tw gets the Plain text run through ToTraditionalText. Plain, and
    // any value outside the enum, leave the switch and reach the shared return below.
    switch (variant) {
    case Variant::En:
        return QStringLiteral("Days left: %1").arg(days);
    case Variant::Tw:
        return ToTraditionalText(QStringLiteral("剩余天数: %1").arg(days));
    case Variant::Plain:
        break;
    }
    return QStringLiteral("剩余天数: %1").arg(days);
}

// Read back by the client as key ":" days.
QString remainingDays(Variant variant, int days)
{
    // Unlike accountInfo there is no space after the colon. The client splits this text at the
    // colon, so both key texts must stay as written.
    switch (variant) {
    case Variant::En:
        return QStringLiteral("remaind day:%1").arg(days);
    case Variant::Tw:
        return ToTraditionalText(QStringLiteral("剩余天数:%1").arg(days));
    case Variant::Plain:
        break;
    }
    return QStringLiteral("剩余天数:%1").arg(days);
}

// Any reply the client does not know means "failed, try again".
QString failed()
{
    return QStringLiteral("0");
}

} // namespace

QString Backend::userCheck(Variant variant, const QString &user, const QString &password) const
{
    // The lock spans the lookup, refusal() and the read of daysLeft, so a concurrent reset or
    // changeAccount cannot swap or alter the account in between.
    std::lock_guard lock(m_mutex);
    const Account *account = findAccount(user);
    // refusal() is empty only for a matching password on a Normal account, so account is non-null
    // past this check.
    QString refused = refusal(account, password);
    if (!refused.isEmpty())
        return refused;
    return accountInfo(variant, account->daysLeft);
}

QString Backend::expiry(Variant variant, const QString &user, const QString &password) const
{
    std::lock_guard lock(m_mutex);
    const Account *account = findAccount(user);
    QString refused = refusal(account, password);
    if (!refused.isEmpty())
        return refused;
    return remainingDays(variant, account->daysLeft);
}

QString Backend::registerAccount(const Registration &form)
{
    std::lock_guard lock(m_mutex);
    // Closed registration answers "1" before any form check, so even an invalid form gets "1".
    if (!m_fixture.registrationOpen)
        return QStringLiteral("1");
    // At least one of the four contact fields must hold non-blank text; trueName is never checked.
    const bool contact = !form.mobile.trimmed().isEmpty() || !form.email.trimmed().isEmpty() ||
                         !form.qq.trimmed().isEmpty() || !form.address.trimmed().isEmpty();
    // For example, user "bob1" with password "abc12" (5 characters) gets "0" even when the
    // confirmation matches.
    if (!lettersAndDigits(form.user) || form.password.size() < 6 ||
        form.password != form.confirmation || !contact)
        return failed();
    // A taken name gives "2". Names compare exactly, so "Bob" and "bob" can both be registered.
    if (findAccount(form.user))
        return QStringLiteral("2");
    // state is not set here and keeps whatever default Account gives it.
    Account account;
    account.name = form.user;
    account.password = form.password;
    account.daysLeft = m_fixture.newAccountDays;
    account.maxSessions = m_fixture.newAccountMaxSessions;
    m_fixture.accounts.push_back(account);
    return QString::fromUtf16(reply::kOk);
}

QString Backend::recharge(const QString &user, const QString &password, const QString &cardNumber,
                          const QString &cardPassword)
{
    std::lock_guard lock(m_mutex);
    Account *account = findAccount(user);
    // Reply codes in check order: "1" for a bad user or password, "2" for an unknown card or wrong
    // card password, "3" for a card not Unused, then "ok".
    if (!account || account->password != password)
        return QStringLiteral("1");
    Card *card = nullptr;
    // There is no break, so with duplicate card numbers the last match wins.
    for (Card &c : m_fixture.cards) {
        if (c.number == cardNumber)
            card = &c;
    }
    if (!card || card->password != cardPassword)
        return QStringLiteral("2");
    // A spent card counts as expired: it can never be used again.
    if (card->state != CardState::Unused)
        return QStringLiteral("3");
    card->state = CardState::Used;
    // Negative days are clamped to zero before adding. An account at -5 topped up with a 30-day
    // card ends at 30; one at 10 ends at 40.
    account->daysLeft = std::max(account->daysLeft, 0) + card->days;
    // An account in the Error state stays in Error; only Expired and UsedUp go back to Normal.
    if (account->state == AccountState::Expired || account->state == AccountState::UsedUp)
        account->state = AccountState::Normal;
    return QString::fromUtf16(reply::kOk);
}

QString Backend::changePassword(const QString &user, const QString &oldPassword,
                                const QString &newPassword, const QString &confirmation)
{
    std::lock_guard lock(m_mutex);
    Account *account = findAccount(user);
    // The account state is not checked, so an Expired or Error account can still change its
    // password.
    if (!account || account->password != oldPassword)
        return QStringLiteral("1");
    // A new password shorter than 6 UTF-16 code units, or one that differs from the confirmation,
    // gives "0" and keeps the old password.
    if (newPassword.size() < 6 || newPassword != confirmation)
        return failed();
    account->password = newPassword;
    return QString::fromUtf16(reply::kOk);
}

} // namespace voltari::backend
