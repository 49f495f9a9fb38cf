/*
 * Sends URL-encoded form POSTs and sorts their replies. PostForm performs one request.
 * PostWithFallback takes an endpoint's page and time-out, tries ServiceHost and then
 * AltServiceHost through PostForm, and moves the session to the host that answered. ClassifyReply
 * maps a decoded reply onto the fixed tokens.
 */
#include "service/exchange.h"

#include "shell/pas_comm.h"
#include "textweb/httpclient.h"

namespace voltari {

PostResult PostForm(const QString &url, const FormFields &fields, int readTimeoutMs)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    request.contentType = "application/x-www-form-urlencoded";
    request.body = FormBody(fields);
    request.readTimeoutMs = readTimeoutMs;
    request.followRedirects = false;
    const HttpResponse response = PerformHttp(request);
    // A failed or non-2xx response gives the default PostResult: ok false and an empty reply.
    if (!response.ok2xx())
        return {};
    return {true, DecodeReply(response.body)};
}

FormFields AccountFields(const QString &userName, const QString &password)
{
    return {{QStringLiteral("UserID"), userName}, {QStringLiteral("Upassword"), password}};
}

PostResult PostWithFallback(Endpoint endpoint, const FormFields &fields)
{
    SessionState &s = Session();
    // The language is read once, so both attempts ask for the same page variant.
    const int language = s.LanguageCode.load();
    const int timeout = endpointInfo(endpoint).readTimeoutMs;
    const PostResult first = PostForm(ServiceUrl(s.ServiceHost, endpoint, language), fields, timeout);
    if (first.ok)
        return first;
    const PostResult second =
        PostForm(ServiceUrl(s.AltServiceHost, endpoint, language), fields, timeout);
    // Only a success on the alternate host swaps it in, so later calls start there; when both
    // fail, ServiceHost stays as it was.
    if (second.ok)
        s.ServiceHost = s.AltServiceHost;
    return second;
}

ReplyKind ClassifyReply(const QString &reply)
{
    if (reply.isEmpty())
        return ReplyKind::Empty;
    if (reply == u"error")
        return ReplyKind::Error;
    if (reply == u"expire")
        return ReplyKind::Expire;
    if (reply == u"useup")
        return ReplyKind::UseUp;
    if (reply == u"ok")
        return ReplyKind::Ok;
    return ReplyKind::Payload;
}

} // namespace voltari
