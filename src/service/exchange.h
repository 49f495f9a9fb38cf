#pragma once

// The form POST exchange and the reading of replies.

#include "service/endpoints.h"

#include <QList>
#include <QPair>
#include <QString>

namespace voltari {

using FormFields = QList<QPair<QString, QString>>;

struct PostResult {
    bool ok = false;  // false: the request failed (transport error, time-out, non-2xx, too large)
    QString reply;    // decoded body; may be empty even when ok
};

// Fresh connection, User-Agent "Mozilla/3.0 (compatible; Indy Library)", Accept
// "text/html, */*", form body in the given order, the given read time-out, 8 MiB cap,
// reply decoded with the reply code page. Redirects are not followed.
PostResult PostForm(const QString &url, const FormFields &fields, int readTimeoutMs);

// "UserID", "Upassword": the two fields of the user check and the expiry check.
FormFields AccountFields(const QString &userName, const QString &password);

// POST to ServiceHost; when that request fails in any way, once more to AltServiceHost,
// which becomes ServiceHost when it answers. Not ok when both failed.
PostResult PostWithFallback(Endpoint endpoint, const FormFields &fields);

enum class ReplyKind {
    Empty,    // the back end was not reached or failed
    Error,    // "error": wrong user name or password
    Expire,   // "expire"
    UseUp,    // "useup"
    Ok,       // "ok"
    Payload,  // anything else: the exchange's own answer
};

// Whole-reply, exact, case-sensitive comparison: "error\n" is a payload.
ReplyKind ClassifyReply(const QString &reply);

} // namespace voltari
