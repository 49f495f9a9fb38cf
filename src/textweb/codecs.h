#pragma once

#include <QString>

namespace voltari {

// Lower-case hex MD5 of the text's UTF-8 bytes.
QString Md5Hex(const QString &text);

// Base64 to "one character per byte" text. Never fails: padding is trimmed
// (at most two "="), a lone trailing character is ignored, and a character outside
// the alphabet counts as position -1 (as the fourth of a group it yields U+FFFF).
QString DecodeBase64Text(const QString &text);

// Characters k+1..2k, then 1..k, then the rest (1-based; short parts stay short).
QString SwapBlocks(const QString &text, int k);

// The two layered decoders of the obscured fields the back end sends.
QString LayeredDecodeA(const QString &text); // issued line credentials
QString LayeredDecodeB(const QString &text); // line server addresses

// The text without any U+0020 space; tabs and other white space stay.
QString StripSpaces(const QString &text);

// Simplified <-> Traditional Chinese, one character for one character:
// the result always has the input's length. Thread-safe.
QString ToTraditional(const QString &text);
QString ToSimplified(const QString &text);

// 0 English (United States), 1 Chinese (PRC), 2 Chinese (Taiwan), 3 anything else.
int SystemLanguageIndex();
// The same decision for a given locale name such as "zh_CN" or "en_US.UTF-8".
int SystemLanguageIndexFor(const QString &localeName);

} // namespace voltari
