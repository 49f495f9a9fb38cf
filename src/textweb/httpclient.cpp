/*
 * Performs one blocking HTTP GET or POST through libcurl's multi interface and turns reply bytes
 * into text with an ICU code page. PerformHttp checks the scheme and method and sets up an easy
 * handle whose callbacks all write into one Transfer record; drive() then polls the multi handle
 * and enforces the read and whole-reply limits from the connection and activity times those
 * callbacks keep. The curl result is mapped to HttpFailure, with Transfer's size flag telling an
 * oversized body apart from other write errors. FormBody builds the form-encoded POST bodies, and
 * DecodeReply decodes replies, falling back to UTF-8 when the code page cannot be opened.
 */
#include "textweb/httpclient.h"

#include "buildsettings.h"

#include <QUrl>

#include <sys/socket.h>

#include <curl/curl.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace voltari {

namespace {

using Clock = std::chrono::steady_clock;

void ensureCurlInit()
{
    // curl_global_init must run before any handle is made; call_once runs it once and makes
    // concurrent first callers wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share with the driving loop.
struct Transfer {
    // Holds only the current response's body, since onHeader clears it at each new status line.
    QByteArray body;
    qint64 maxBodyBytes = 0;
    bool tooLarge = false;
    // The read time-out runs only while a connection is up: from the moment it is
    // established (or the last bytes arrived) until the next bytes arrive.
    bool connected = false;
    // Both times are read only while connected, and onConnected sets them when that becomes true.
    Clock::time_point lastActivity = Clock::now();
    Clock::time_point connectedAt = Clock::now();

    void touch() { lastActivity = Clock::now(); }
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    // size × count is the chunk's byte count.
    const size_t n = size * count;
    t->touch();
    // Checked before appending, so the stored body never exceeds the limit: with 10 bytes of room,
    // a 100-byte chunk is refused whole.
    if (t->body.size() + static_cast<qint64>(n) > t->maxBodyBytes) {
        t->tooLarge = true;
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->touch();
    // Only the last response's body counts.
    if (n >= 5 && std::equal(data, data + 5, "HTTP/"))
        t->body.clear();
    return n;
}

curl_socket_t onOpenSocket(void *user, curlsocktype, curl_sockaddr *addr)
{
    // A new connection is being made (the first one or one after a redirect):
    // the connect time-out governs until it is up.
    static_cast<Transfer *>(user)->connected = false;
    // Makes the socket exactly as curl would; only the connected flag is the reason for hooking in
    // here.
    return ::socket(addr->family, addr->socktype, addr->protocol);
}

int onConnected(void *user, char *, char *, int, int)
{
    auto *t = static_cast<Transfer *>(user);
    // curl runs this after the connection is up and before the request goes out, so from here the
    // read time-out applies and connectedAt starts the whole-reply limit.
    t->connected = true;
    t->touch();
    t->connectedAt = t->lastActivity;
    return CURL_PREREQFUNC_OK;
}

// The URL goes out as given; only what cannot travel raw (spaces, controls, non-ASCII)
// is percent-encoded from UTF-8.
QByteArray wireUrl(const QString &url)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : url.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        // 0x20 and 0x7F are included: "a b" becomes "a%20b" and é (UTF-8 C3 A9) becomes "%C3%A9";
        // an existing '%' is passed on, so encoded text is not encoded twice.
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

HttpFailure mapCurlError(CURLcode code, bool tooLarge)
{
    switch (code) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_URL_MALFORMAT:
        return HttpFailure::BadUrl;
    // The first URL's scheme is checked before the call, so only a redirect gets here.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpFailure::Redirect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::Resolve;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::Timeout;
    case CURLE_WRITE_ERROR:
        // onBody's refusal of an oversized chunk surfaces as a write error; tooLarge tells it
        // apart from any other write error.
        return tooLarge ? HttpFailure::TooLarge : HttpFailure::Transport;
    default:
        return HttpFailure::Transport;
    }
}

// Deleters let every early return free the curl handles and lists.
struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM *h) const { curl_multi_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

HttpResponse failed(HttpFailure kind, const QString &why)
{
    HttpResponse r;
    r.failure = kind;
    r.error = why;
    return r;
}

// curl does not copy this list, so PerformHttp keeps it owned until the transfer is over.
curl_slist *buildHeaders(const HttpRequest &request, bool sendsBody)
{
    curl_slist *list = nullptr;
    // An empty value after the colon removes a header curl would add on its own.
    list = curl_slist_append(list, "Expect:");
    const QByteArray accept =
        request.accept.isEmpty() ? QByteArray("Accept:") : "Accept: " + request.accept;
    list = curl_slist_append(list, accept.constData());
    // Content-Type goes out only with a body; an empty contentType removes the one curl would set
    // for a POST.
    if (sendsBody) {
        const QByteArray type = request.contentType.isEmpty()
                                    ? QByteArray("Content-Type:")
                                    : "Content-Type: " + request.contentType;
        list = curl_slist_append(list, type.constData());
    }
    return list;
}

// Runs the transfer; returns the curl result. Aborts with CURLE_OPERATION_TIMEDOUT when a
// connected transfer receives nothing for readTimeoutMs, or is not done
// kHttpTransferRounds × readTimeoutMs after connecting.
CURLcode drive(CURL *easy, Transfer &t, int readTimeoutMs, QString &error)
{
    // A new multi handle per request, so nothing is shared between requests.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi) {
        error = QStringLiteral("curl_multi_init failed");
        return CURLE_OUT_OF_MEMORY;
    }
    curl_multi_add_handle(multi.get(), easy);

    // Zero or negative becomes 1 ms, so a bad setting times out almost at once rather than never.
    const auto readTimeout = std::chrono::milliseconds(std::max(readTimeoutMs, 1));
    // E.g. 30000 ms × 3 gives 90 s, counted from connectedAt of the latest connection.
    const auto transferLimit = readTimeout * kHttpTransferRounds;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK) {
            error = QString::fromUtf8(curl_multi_strerror(mc));
            // A multi-level failure is reported as a receive error, which maps to Transport.
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            // Drains every message; only this handle's done message sets the result.
            while (CURLMsg *msg = curl_multi_info_read(multi.get(), &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy)
                    result = msg->data.result;
            }
            break;
        }
        // Before the connection is up only curl's connect time-out applies, so the loop just polls
        // every 100 ms.
        long waitMs = 100;
        if (t.connected) {
            const auto now = Clock::now();
            const auto idle = now - t.lastActivity;
            if (idle >= readTimeout) {
                error = QStringLiteral("no data for %1 ms").arg(readTimeoutMs);
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            const auto transferLeft = t.connectedAt + transferLimit - now;
            if (transferLeft <= Clock::duration::zero()) {
                error = QStringLiteral("reply not complete after %1 ms").arg(
                    readTimeoutMs * kHttpTransferRounds);
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            // Sleeps no longer than the nearer deadline, within 1..100 ms: read time-out 30000 ms
            // and 29950 ms idle leave 50, so the wait is 50 ms.
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::min<Clock::duration>(readTimeout - idle, transferLeft));
            waitMs = std::clamp<long>(static_cast<long>(remaining.count()), 1, waitMs);
        }
        // Returns early when a socket becomes ready, so data is not held up by the wait.
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(waitMs), nullptr);
    }
    // Detached here, before the multi handle's owner cleans it up on return; the easy handle
    // belongs to PerformHttp.
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

} // namespace

HttpResponse PerformHttp(const HttpRequest &request)
{
    ensureCurlInit();

    const qsizetype schemeEnd = request.url.indexOf(QLatin1String("://"));
    const QString scheme = request.url.left(std::max<qsizetype>(schemeEnd, 0)).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return failed(HttpFailure::BadUrl, QStringLiteral("not an http or https URL"));

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return failed(HttpFailure::Transport, QStringLiteral("curl_easy_init failed"));
    CURL *h = easy.get();

    Transfer t;
    // A negative limit becomes 0, which refuses any non-empty body.
    t.maxBodyBytes = std::max<qint64>(request.maxBodyBytes, 0);
    // curl writes its last error text here; it lives in this frame for the whole transfer.
    char curlError[CURL_ERROR_SIZE] = {};

    const QByteArray urlBytes = wireUrl(request.url);
    const bool isPost = request.method == "POST";
    const bool sendsBody = isPost || !request.body.isEmpty();
    std::unique_ptr<curl_slist, SlistDeleter> headers(buildHeaders(request, sendsBody));

    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curlError);
    // No signals are used for curl's own time-outs, so the call can run off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // A fresh connection for each request, closed after it.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    // Limits both the first URL and redirect targets; a redirect elsewhere ends as
    // CURLE_UNSUPPORTED_PROTOCOL, mapped to Redirect.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 15L);
    // Applies to every connection, redirect hops included; zero or less becomes 1 ms.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(request.connectTimeoutMs, 1)));
    // The client talks to its hosts directly; proxy variables of the environment are ignored.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.constData());

    if (isPost) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // curl does not copy POSTFIELDS; request.body is the caller's and outlives this blocking
        // call.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method == "GET" || request.method.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        // An unknown method fails before any connection; the owners free the handle and header
        // list.
        return failed(HttpFailure::BadUrl, QStringLiteral("unsupported method"));
    }

    // Every callback gets &t, a local that outlives drive().
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);

    QString error;
    const CURLcode code = drive(h, t, request.readTimeoutMs, error);

    HttpResponse response;
    // Read even after a failure, so status is the last response seen or 0.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.failure = mapCurlError(code, t.tooLarge);
    // The body is kept only on success; a partial body is discarded.
    if (response.failure == HttpFailure::None) {
        response.body = std::move(t.body);
    } else if (error.isEmpty()) {
        // drive()'s own message comes first, then curl's error buffer, then the generic text for
        // the code.
        error = curlError[0] != '\0' ? QString::fromUtf8(curlError)
                                     : QString::fromUtf8(curl_easy_strerror(code));
    }
    response.error = error;
    return response;
}

QByteArray FormBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    // Fields keep their order: ("a","x y") and ("b","&") give "a=x%20y&b=%26"; names are added as
    // UTF-8 without encoding.
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += name.toUtf8();
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

namespace {

void substituteReplacement(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                           UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone: nothing to write
    // Each unmapped, illegal or irregular byte sequence becomes one U+FFFD and conversion goes on.
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

struct ConverterDeleter {
    void operator()(UConverter *c) const { ucnv_close(c); }
};

} // namespace

QString DecodeReply(const QByteArray &bytes)
{
    // Empty input returns empty text without opening a converter.
    if (bytes.isEmpty())
        return {};
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterDeleter> conv(ucnv_open(build::kReplyCodepage, &err));
    // If the code page cannot be opened, the bytes are read as UTF-8.
    if (U_FAILURE(err) || !conv)
        return QString::fromUtf8(bytes);
    ucnv_setToUCallBack(conv.get(), substituteReplacement, nullptr, nullptr, nullptr, &err);

    // A GBK byte never gives more than one UTF-16 unit; other code pages may need the retry.
    const auto size = static_cast<int32_t>(bytes.size());
    // One unit per byte plus a spare for the terminating NUL ICU writes when there is room: 4
    // bytes get 5 units.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    err = U_ZERO_ERROR;
    int32_t len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()),
                                static_cast<int32_t>(out.size()), bytes.constData(), size, &err);
    // On overflow len holds the full length needed, so the second pass gets exactly that plus one.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        out = QString(len + 1, Qt::Uninitialized);
        err = U_ZERO_ERROR;
        len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar *>(out.data()),
                            static_cast<int32_t>(out.size()), bytes.constData(), size, &err);
    }
    if (U_FAILURE(err))
        return QString::fromUtf8(bytes);
    // Cuts off the spare unit and the NUL.
    out.truncate(len);
    return out;
}

} // namespace voltari
