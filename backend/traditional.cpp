/*
 * Converts Simplified Chinese to Traditional characters with ICU's "Hans-Hant" transliterator,
 * held in one static instance built on first use. Each UTF-16 unit is converted on its own, and a
 * result replaces it only when that result is a single unit, so the text's length never changes.
 * If the transliterator fails to open, text passes through unchanged.
 */
#include "backend/traditional.h"

#include <unicode/utrans.h>

#include <mutex>

namespace voltari::backend {

namespace {

class Transliterator {
public:
    Transliterator()
    {
        static const UChar id[] = u"Hans-Hant";
        UErrorCode status = U_ZERO_ERROR;
        // A length of -1 tells ICU the identifier is null-terminated.
        m_trans = utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
        if (U_FAILURE(status))
            m_trans = nullptr;
    }
    ~Transliterator()
    {
        if (m_trans)
            utrans_close(m_trans);
    }
    Transliterator(const Transliterator &) = delete;
    Transliterator &operator=(const Transliterator &) = delete;

    // Each character on its own, so the text keeps its length.
    QString convert(const QString &text)
    {
        // All callers share one transliterator, so the lock serialises their conversions.
        std::lock_guard lock(m_mutex);
        QString out = text;
        if (!m_trans)
            return out;
        for (QChar &c : out) {
            // ASCII needs no conversion. Surrogate halves are skipped, so characters outside the
            // BMP stay as they are.
            if (c.unicode() < 0x80 || c.isSurrogate())
                continue;
            // The eight-unit buffer leaves room for a longer result. Only a one-unit result is
            // accepted, and any other leaves the character unchanged.
            UChar buffer[8] = {c.unicode()};
            int32_t length = 1;
            int32_t limit = 1;
            UErrorCode status = U_ZERO_ERROR;
            utrans_transUChars(m_trans, buffer, &length, 8, 0, &limit, &status);
            if (U_SUCCESS(status) && length == 1 && !QChar::isSurrogate(buffer[0]))
                c = QChar(buffer[0]);
        }
        return out;
    }

private:
    std::mutex m_mutex;
    UTransliterator *m_trans = nullptr;
};

} // namespace

QString ToTraditionalText(const QString &simplified)
{
    // Built on the first call; every later call reuses it.
    static Transliterator transliterator;
    return transliterator.convert(simplified);
}

} // namespace voltari::backend
