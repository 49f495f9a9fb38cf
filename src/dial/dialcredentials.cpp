/*
 * Decides which credentials a line is dialled with. Some kinds use the account's own credentials
 * directly; the others post a form to the service and read the reply into a name and password.
 * RequestDialCredentials builds and sends the form, then hands the reply, or an empty string if
 * the post failed, to ReadCredentialReply, which turns it into one of three outcomes. The dial
 * sequence first asks KindNeedsCredentialRequest, then calls CredentialsForKind or
 * RequestDialCredentials depending on the answer.
 */
#include "dial/dialcredentials.h"

#include "buildsettings.h"
#include "service/endpoints.h"
#include "service/exchange.h"
#include "textweb/MYString.h"
#include "textweb/codecs.h"

namespace voltari {

bool KindNeedsCredentialRequest(const QString &kind)
{
    // Built once, on the first call. Any kind not in this list, including an empty or unknown one,
    // makes the caller ask the service.
    static const QStringList ownKinds = {QStringLiteral("1"), QStringLiteral("3"),
                                         QStringLiteral("4"), QStringLiteral("5"),
                                         QStringLiteral("6"), QStringLiteral("7")};
    return !ownKinds.contains(kind);
}

DialCredentials CredentialsForKind(const QString &kind, const QString &userName,
                                   const QString &password)
{
    if (kind == u"1")
        return {userName, password, true};
    return {QStringLiteral("iwybafqrx8") + kind + u'\\' + userName, password, true};
}

CredentialAnswer ReadCredentialReply(const QString &reply, const QString &userName,
                                     const QString &password)
{
    CredentialAnswer answer;
    // An empty reply keeps the default NoReply outcome, and a failed request produces exactly
    // that.
    if (reply.isEmpty())
        return answer;
    // An exact match with the token means dial with the account's own name and password.
    if (reply == QLatin1String(build::kAccountToken)) {
        answer.outcome = CredentialAnswer::Outcome::Credentials;
        answer.credentials = {userName, password, true};
        return answer;
    }

    DialCredentials credentials;
    const QStringList issued = SplitPieces(reply, QLatin1String(build::kSplitIssued), 5);
    // Issued form: a non-empty second piece carries the password, and the first piece is the name,
    // Base64-decoded twice.
    if (issued.size() > 1 && !issued[1].isEmpty()) {
        credentials.userName = DecodeBase64Text(DecodeBase64Text(issued[0]));
        credentials.password = LayeredDecodeA(issued[1]);
        credentials.useAccountCredentials = false;
        // A name without its password would only be refused by the server.
        if (credentials.password.isEmpty())
            credentials.userName.clear();
    } else {
        // Composite form: the name is the second piece, decoded twice, and the account password is
        // kept. A reply without a second piece leaves the name empty.
        const QStringList composite =
            SplitPieces(reply, QLatin1String(build::kSplitComposite), 5);
        if (composite.size() > 1)
            credentials.userName = DecodeBase64Text(DecodeBase64Text(composite[1]));
        credentials.password = password;
        credentials.useAccountCredentials = true;
    }
    // Both forms end here when no name came out, and the outcome becomes NoUserName instead of
    // credentials.
    if (credentials.userName.isEmpty()) {
        answer.outcome = CredentialAnswer::Outcome::NoUserName;
        return answer;
    }
    answer.outcome = CredentialAnswer::Outcome::Credentials;
    answer.credentials = credentials;
    return answer;
}

CredentialAnswer RequestDialCredentials(const QString &serviceHost, const QString &serverAddress,
                                        const QString &userName, const QString &password,
                                        const QString &checkCode)
{
    const FormFields fields = {
        {QStringLiteral("serverip"), serverAddress},
        {QStringLiteral("username"), userName},
        {QStringLiteral("Upassword"), password},
        {QStringLiteral("checkcode"), checkCode},
    };
    const Endpoint endpoint = Endpoint::IpCheck;
    const PostResult result =
        PostForm(ServiceUrl(serviceHost, endpoint, 0), fields, endpointInfo(endpoint).readTimeoutMs);
    // A failed post is passed on as an empty reply, so it reads as NoReply.
    return ReadCredentialReply(result.ok ? result.reply : QString(), userName, password);
}

} // namespace voltari
