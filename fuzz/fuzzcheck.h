#pragma once

// What every fuzz target shares: a property check that stops the run on the case at hand,
// and the reading of the fuzzer's bytes as text.

#include <QByteArray>
#include <QString>

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Not assert(): it must hold in every build type. The summary reaches the fuzzer's report
// even when the target's own stderr is closed (-close_fd_mask=2).
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            __sanitizer_report_error_summary("property failed: " #condition);                  \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__,        \
                         __LINE__);                                                            \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace voltari::fuzz {

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Replies reach the parsers as text of any content; UTF-8 covers every character.
inline QString text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Every UTF-16 code unit, lone surrogates and U+FFFF included.
inline QString codeUnits(const std::uint8_t *data, std::size_t size)
{
    QString result(static_cast<qsizetype>(size / 2), QChar());
    std::memcpy(result.data(), data, size / 2 * 2);
    return result;
}

} // namespace voltari::fuzz
