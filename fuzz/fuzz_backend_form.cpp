// The back end's strict reading of form bodies, query strings and request targets, and
// what it keeps of them: the status report log and the account states of its control.

#include "fuzzcheck.h"

#include "backend/fixture.h"
#include "backend/form.h"
#include "backend/statuslog.h"

#include <QJsonObject>

#include <QUrl>

namespace {

// What was read from percent-escaped UTF-8 is whole characters, never half a pair.
bool validUtf8(const QString &text)
{
    return text.isValidUtf16();
}

// Whatever a client reports, the log keeps a bounded copy of it, in order.
void checkStatusLog(const voltari::backend::FormFields &form)
{
    using voltari::backend::StatusLog;
    StatusLog log;
    const QString reply = form.value(QStringLiteral("username"));
    log.add(form.fields(), reply);
    log.add({}, QString());
    const QJsonArray report = log.report();
    FUZZ_CHECK(report.size() == 2);
    const QJsonArray fields = report[0].toObject().value(QStringLiteral("fields")).toArray();
    FUZZ_CHECK(fields.size() == std::min<qsizetype>(qsizetype(form.fields().size()), 32));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonArray pair = fields[i].toArray();
        const auto &[name, value] = form.fields()[std::size_t(i)];
        FUZZ_CHECK(pair.size() == 2);
        FUZZ_CHECK(pair[0].toString() == name.left(StatusLog::kMaxText));
        FUZZ_CHECK(pair[1].toString() == value.left(StatusLog::kMaxText));
    }
    FUZZ_CHECK(report[0].toObject().value(QStringLiteral("reply")).toString() == reply);
    FUZZ_CHECK(report[1].toObject().value(QStringLiteral("fields")).toArray().isEmpty());
}

// Only the fixture's own names are account states.
void checkAccountState(const QString &name)
{
    using namespace voltari::backend;
    const auto state = ParseAccountState(name);
    bool named = false;
    for (const auto &[text, known] : AccountStateNames()) {
        if (name == QStringView(text)) {
            named = true;
            FUZZ_CHECK(state == known);
        }
    }
    FUZZ_CHECK(state.has_value() == named);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari::backend;
    const QByteArray raw = voltari::fuzz::bytes(data, size);
    const std::string_view encoded(raw.constData(), std::size_t(raw.size()));

    const auto form = ParseForm(encoded);
    if (form) {
        for (const QString &name : form->names()) {
            FUZZ_CHECK(form->has(name) && validUtf8(name));
            FUZZ_CHECK(validUtf8(form->value(name)));
        }
        FUZZ_CHECK(form->firstMissing(form->names()).isEmpty());
        checkStatusLog(*form);
        checkAccountState(form->value(QStringLiteral("state")));
    }
    checkAccountState(QString::fromUtf8(raw));
    const std::string_view query = QueryOf(encoded);
    FUZZ_CHECK(query.size() <= encoded.size());
    if (!query.empty())
        FUZZ_CHECK(encoded.find('?') != std::string_view::npos);

    // Fields encoded as a standard client writes them read back as they were.
    const QStringList pieces = QString::fromUtf8(raw).split(u'\n');
    QByteArray body;
    QList<QPair<QString, QString>> sent;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].isEmpty())
            continue;
        sent.append({pieces[i], pieces[i + 1]});
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(pieces[i]) + '=' + QUrl::toPercentEncoding(pieces[i + 1]);
    }
    const auto read = ParseForm(std::string_view(body.constData(), std::size_t(body.size())));
    FUZZ_CHECK(read.has_value());
    for (const auto &[name, value] : sent) {
        FUZZ_CHECK(read->has(name));
        bool first = true;
        for (const auto &[earlierName, earlierValue] : sent) {
            if (earlierName == name) {
                if (first)
                    FUZZ_CHECK(read->value(name) == earlierValue);
                first = false;
            }
        }
    }
    const auto component = DecodeComponent(std::string_view(body.constData(), std::size_t(body.size())));
    FUZZ_CHECK(component.has_value());
    return 0;
}
