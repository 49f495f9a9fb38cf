#pragma once

// Interface languages: codes, the display rule and the caption table that the
// language box applies to the login and main windows.

#include <QString>

#include <span>

namespace voltari {

enum LanguageCodes : int {
    LanguageUnset = 0,       // behaves as Simplified
    LanguageSimplified = 1,
    LanguageEnglish = 2,
    LanguageTraditional = 3,
};

// English for code 2, ToTraditional(simplified) for 3, simplified otherwise.
QString DisplayText(int languageCode, QStringView english, QStringView simplified);
// The same with the session's current LanguageCode.
QString Tr(QStringView english, QStringView simplified);

// Language box index -> LanguageCode; -1 (nothing selected) gives 0 = leave unchanged.
int LanguageCodeForIndex(int boxIndex);
// The box's double click: index 0 becomes 1, any other index becomes 0.
int LanguageIndexAfterDoubleClick(int boxIndex);

// The items of the language box, in order.
std::span<const char16_t *const> LanguageBoxItems();

enum class CaptionWindow { Application, Login, Main };

enum class CaptionKind {
    Title,        // the application title / a window caption
    Text,         // text of a label, button, check box or menu item
    ColumnHeader, // a header of vt1; column index in CaptionRow::column
};

struct CaptionRow {
    CaptionWindow window;
    CaptionKind kind;
    const char *target;  // object name of the control; empty for titles
    int column;          // header column, -1 otherwise
    const char16_t *english;
    const char16_t *simplified;
    // Shown instead of ToTraditional(simplified) with code 3, when set.
    const char16_t *traditionalSource = nullptr;
};

// The application title: caption of the main and login windows and of every message box.
// It starts as the Simplified title; the language box changes it. It is deliberately not
// Qt's application display name, which X11 window titles would carry as a " — name" suffix.
QString AppTitle();
void SetAppTitle(const QString &title);

// Rows in the order they are applied; the application title comes first.
std::span<const CaptionRow> CaptionTable();

// The text a caption row shows for a language code.
QString CaptionText(const CaptionRow &row, int languageCode);

} // namespace voltari
