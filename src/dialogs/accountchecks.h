#pragma once

// The local checks of the registration, recharge and password windows, and the form
// fields they post. The windows hand over their boxes' texts as typed.

#include "service/exchange.h"

#include <QString>

#include <optional>

namespace voltari {

// An English / Simplified pair, shown by the display rule at the moment of showing.
struct MessagePair {
    const char16_t *english = u"";
    const char16_t *simplified = u"";

    QString text(int languageCode) const;
};

// The boxes a failed check moves the focus to.
enum class AccountControl { UserID, Upassword, Upassword1, Upassword2, mycardid, mycardpass };

struct InputProblem {
    MessagePair message;
    AccountControl focus = AccountControl::UserID;
};

struct RegistrationInput {
    QString UserID;
    QString Upassword;
    QString Upassword2;
    QString User_True;
    QString User_Mobile;
    QString Email_Address;
    QString User_QQ;
    QString User_Address;
};

struct RechargeInput {
    QString UserID;
    QString Upassword;
    QString mycardid;
    QString mycardpass;
};

struct PasswordInput {
    QString UserID;
    QString Upassword;
    QString Upassword1;
    QString Upassword2;
};

// The first check that fails, in the windows' order; nothing when the input may be sent.
std::optional<InputProblem> CheckRegistration(const RegistrationInput &input);
std::optional<InputProblem> CheckRecharge(const RechargeInput &input);
std::optional<InputProblem> CheckPasswordChange(const PasswordInput &input);

// Form fields in the order the back end reads them, every value trimmed. The values are
// private copies, so WipeFormValues can overwrite them once the request is done.
FormFields RegistrationFields(const RegistrationInput &input);
FormFields RechargeFields(const RechargeInput &input);
FormFields PasswordFields(const PasswordInput &input);

// Overwrites and empties every value (they hold passwords).
void WipeFormValues(FormFields &fields);

} // namespace voltari
