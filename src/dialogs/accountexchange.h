#pragma once

// Where the account windows post, what the back end's one-word replies mean, and the
// submission itself.

#include "dialogs/accountchecks.h"

#include <QString>

namespace voltari {

enum class AccountAction { Register, Recharge, ChangePassword };

// The session's RegisterUrl / RechargeUrl / PasswordUrl, or, before a login has set it,
// the page on the account host at port 8000.
QString AccountActionUrl(AccountAction action);
// The recharge window's buy page: AccountPagesUrl, else the account host's page root.
QString BuyCardPageUrl();

// What a reply means to the window: the message, and whether the window closes.
struct AccountReplyView {
    MessagePair message;
    bool closes = false;
};

// Whole reply, exact: "ok\r\n" is not "ok". An empty reply (network failure) falls into
// each table's last row.
AccountReplyView RegistrationReplyView(const QString &reply);
AccountReplyView RechargeReplyView(const QString &reply);
AccountReplyView PasswordReplyView(const QString &reply);

inline constexpr int kAccountPostTimeoutMs = 2000;

// Posts the fields to the action's URL (2000 ms read time-out) and reads the reply.
// A failed request reads as an empty reply. The field values are wiped afterwards.
AccountReplyView SubmitRegistration(const RegistrationInput &input);
AccountReplyView SubmitRecharge(const RechargeInput &input);
AccountReplyView SubmitPasswordChange(const PasswordInput &input);

} // namespace voltari
