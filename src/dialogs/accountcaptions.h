#pragma once

// Captions the account windows set each time they are shown.

#include <span>

namespace voltari {

struct DialogCaption {
    const char *target; // object name of the control; empty for the window caption
    const char16_t *english;
    const char16_t *simplified;
    // Converted instead of simplified for Traditional, when set.
    const char16_t *traditionalSource = nullptr;
};

// The window caption first, then the controls.
std::span<const DialogCaption> RegistrationCaptions(); // TForm2
std::span<const DialogCaption> RechargeCaptions();     // TForm3
std::span<const DialogCaption> PasswordCaptions();     // TForm4

} // namespace voltari
