// What the pppd dialler writes from outside text (credentials, the server address) and
// reads from pppd: the options file as pppd's reader takes it, the shell-bound server
// address, xl2tpd's configuration, pppd's output lines and its exit status.

#include "fuzzcheck.h"

#include "platform/dialending.h"
#include "platform/linux/pppexit.h"
#include "platform/linux/pppoptions.h"

#include <cctype>
#include <optional>

namespace {

using namespace voltari;

// The words of an options file as pppd's option reader splits them: blanks and comments
// between words, a word quoted whole or plain, backslash escapes (letters, up to three octal
// or two hex digits, else the character itself), a backslash before a line end joins lines.
class PppWords {
public:
    explicit PppWords(const QByteArray &text) : m_text(text) {}

    std::optional<QByteArray> next()
    {
        for (;;) {
            while (m_at < m_text.size() && std::isspace(uchar(m_text[m_at])))
                ++m_at;
            if (m_at < m_text.size() && m_text[m_at] == '#') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
                continue;
            }
            break;
        }
        if (m_at >= m_text.size())
            return std::nullopt;
        char quote = 0;
        if (m_text[m_at] == '"' || m_text[m_at] == '\'')
            quote = m_text[m_at++];
        QByteArray word;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '\\') {
                ++m_at;
                escape(word);
                continue;
            }
            if (quote ? c == quote : (std::isspace(uchar(c)) || c == '#'))
                break;
            word += c;
            ++m_at;
        }
        if (quote)
            ++m_at; // the closing quote, or the end
        return word;
    }

private:
    void escape(QByteArray &word)
    {
        if (m_at >= m_text.size())
            return;
        const char c = m_text[m_at++];
        switch (c) {
        case '\n': return;
        case 'a': word += '\a'; return;
        case 'b': word += '\b'; return;
        case 'f': word += '\f'; return;
        case 'n': word += '\n'; return;
        case 'r': word += '\r'; return;
        case 's': word += ' '; return;
        case 't': word += '\t'; return;
        default: break;
        }
        if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int n = 1; n < 3 && m_at < m_text.size() && m_text[m_at] >= '0' &&
                            m_text[m_at] <= '7';
                 ++n)
                value = value * 8 + (m_text[m_at++] - '0');
            word += char(value);
            return;
        }
        if (c == 'x') {
            int value = 0;
            for (int n = 0; n < 2 && m_at < m_text.size() && std::isxdigit(uchar(m_text[m_at]));
                 ++n)
                value = value * 16 + QByteArray(1, m_text[m_at++]).toInt(nullptr, 16);
            word += char(value);
            return;
        }
        word += c;
    }

    const QByteArray m_text;
    qsizetype m_at = 0;
};

QByteArray onlyWord(const QByteArray &text)
{
    PppWords words(text);
    const auto word = words.next();
    FUZZ_CHECK(word.has_value());
    FUZZ_CHECK(!words.next());
    return *word;
}

// The value pppd keeps: a C string of at most 255 bytes.
QByteArray keptByPppd(const QByteArray &word)
{
    const qsizetype end = word.indexOf('\0');
    return word.left(end < 0 ? word.size() : end).left(kMaxPppSecretBytes);
}

void checkOptionsFile(const DialEntry &entry, const PppHookPaths &hooks)
{
    const QByteArray text = PppOptionsText(entry, hooks, PppPrograms{});
    // One option a line: what the user typed never starts a line of its own.
    const QList<QByteArray> lines = text.split('\n');
    FUZZ_CHECK(lines.last().isEmpty());
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray option = line.contains(' ') ? line.left(line.indexOf(' ')) : line;
        static const QList<QByteArray> known = {
            "noauth",      "noipdefault",      "defaultroute",     "refuse-eap",
            "refuse-pap",  "refuse-chap",      "refuse-mschap",    "refuse-mschap-v2",
            "require-mppe-128", "novj",        "nobsdcomp",        "nodeflate",
            "lcp-echo-interval", "lcp-echo-failure", "ip-up-script", "ip-down-script",
            "pty",         "user",             "password"};
        FUZZ_CHECK(known.contains(option));
    }

    // pppd reads the credentials and hooks back as they were given.
    PppWords words(text);
    int users = 0, passwords = 0;
    while (const auto word = words.next()) {
        if (*word == "user" || *word == "password") {
            const auto value = words.next();
            FUZZ_CHECK(value.has_value());
            const QString &given = *word == "user" ? entry.userName : entry.password;
            FUZZ_CHECK(*value == given.toUtf8());
            // What the dialler writes at all, pppd keeps whole.
            if (FitsPppSecret(entry.userName) && FitsPppSecret(entry.password))
                FUZZ_CHECK(keptByPppd(*value) == given.toUtf8());
            ++(*word == "user" ? users : passwords);
        } else if (*word == "ip-up-script") {
            FUZZ_CHECK(words.next() == hooks.ipUp.toUtf8());
        } else if (*word == "ip-down-script") {
            FUZZ_CHECK(words.next() == hooks.ipDown.toUtf8());
        }
    }
    FUZZ_CHECK(users == 1 && passwords == 1);
}

void checkServer(const QString &server)
{
    if (!IsSafeServerAddress(server))
        return;
    // Nothing a shell or xl2tpd's reader would take as more than a name.
    for (const QChar c : server)
        FUZZ_CHECK((c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'.' || c == u'-');
    const QByteArray config = Xl2tpdConfigText(server, QStringLiteral("/run/voltari/dial"));
    FUZZ_CHECK(config.count('\n') == 10);
    FUZZ_CHECK(config.contains("\nlns = " + server.toUtf8() + '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);

    // Any bytes come back from their quoted form, and as nothing but one word.
    FUZZ_CHECK(onlyWord(PppQuoted(raw)) == raw);
    FUZZ_CHECK(!PppQuoted(raw).contains('\n'));

    // The bytes cut in three: user name, password, server address.
    const QString text = fuzz::text(data, size);
    const qsizetype first = size > 0 ? data[0] % (text.size() + 1) : 0;
    const qsizetype second = size > 1 ? first + data[1] % (text.size() - first + 1) : first;
    DialEntry entry;
    entry.name = QStringLiteral("fuzz");
    entry.userName = text.left(first);
    entry.password = text.mid(first, second - first);
    entry.phoneNumber = text.mid(second);
    entry.strongEncryption = size > 2 && (data[2] & 1);
    entry.allowPap = size > 2 && (data[2] & 2);
    entry.protocol = size > 2 && (data[2] & 4) ? DialProtocol::L2tp : DialProtocol::Pptp;
    checkServer(entry.phoneNumber);
    if (IsSafeServerAddress(entry.phoneNumber))
        checkOptionsFile(entry, {QStringLiteral("/run/voltari/a b/ip-up"), text});
    else
        checkOptionsFile(entry, {text, QStringLiteral("/run/voltari/ip-down")});

    // pppd's words on the way out, and its exit status whatever it is.
    FUZZ_CHECK(SaysEncryptionRefused(raw) == raw.contains("MPPE required but"));
    if (size >= 5) {
        PppdRun run;
        run.exitStatus = int(quint32(data[1]) | quint32(data[2]) << 8 | quint32(data[3]) << 16 |
                             quint32(data[4]) << 24);
        run.linkWasUp = data[0] & 1;
        run.hangUpAsked = data[0] & 2;
        run.encryptionRefused = data[0] & 4;
        const DialEnding ending = EndingForPppdRun(run);
        FUZZ_CHECK((ending == DialEnding::HungUp) == run.hangUpAsked);
        if (!run.hangUpAsked)
            FUZZ_CHECK((ending == DialEnding::EncryptionRefused) == run.encryptionRefused);
        FUZZ_CHECK((DialErrorFor(ending) == 0) == run.hangUpAsked);
    }
    return 0;
}
