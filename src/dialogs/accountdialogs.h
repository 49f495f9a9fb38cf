#pragma once

// Opening the account windows: each call makes a fresh window with no owner, runs it
// modally and frees it when it closes.

namespace voltari {

void ShowRegistrationDialog(); // TForm2
void ShowRechargeDialog();     // TForm3
void ShowPasswordDialog();     // TForm4

} // namespace voltari
