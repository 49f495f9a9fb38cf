/*
 * Converts reply text into the byte form of the build's reply code page using an ICU converter
 * that is opened and closed within each call, with "?" substituted for characters the code page
 * lacks. When the converter cannot be opened or the conversion fails, the text is returned as
 * UTF-8 instead. ReplyCharset supplies the same code page name for the Content-Type header.
 */
#include "backend/gbk.h"

#include "buildsettings.h"

#include <unicode/ucnv.h>

#include <memory>

namespace voltari::backend {

namespace {

struct ConverterCloser {
    // Lets the unique_ptr call ucnv_close on every return path, the early UTF-8 fallbacks
    // included.
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

} // namespace

QByteArray ReplyCharset()
{
    return QByteArray(build::kReplyCodepage);
}

QByteArray EncodeReply(const QString &text)
{
    if (text.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // One converter per call: converters are not thread-safe and replies are small.
    std::unique_ptr<UConverter, ConverterCloser> converter(
        ucnv_open(build::kReplyCodepage, &status));
    if (U_FAILURE(status))
        return text.toUtf8();
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    // ICU calls do nothing when given a failing status, so a failure while setting the substitute
    // must not carry into the conversion below.
    status = U_ZERO_ERROR;

    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    // The length counts UTF-16 code units, which is what utf16() supplies and what ucnv_fromUChars
    // expects.
    const auto length = static_cast<int32_t>(text.size());
    // Sized with ICU's worst-case bound so that one call converts the whole text; the buffer is
    // cut down to the bytes actually written afterwards.
    QByteArray out(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter.get())),
                   Qt::Uninitialized);
    const int32_t written = ucnv_fromUChars(
        converter.get(), out.data(), static_cast<int32_t>(out.size()), source, length, &status);
    if (U_FAILURE(status))
        return text.toUtf8();
    out.truncate(written);
    return out;
}

} // namespace voltari::backend
