#pragma once

// A browser state that records the calls of the line changes: what was asked, and whether
// the link was up at that moment. It can be told to fail.

#include "platform/browserstate.h"
#include "shell/pas_comm.h"

#include <QStringList>

namespace voltari::test {

class FakeBrowserState : public BrowserState {
public:
    explicit FakeBrowserState(bool fails) : m_fails(fails) {}

    bool endSession() override { return record(QStringLiteral("endSession")); }
    bool purgeCache() override { return record(QStringLiteral("purgeCache")); }

    QStringList calls;
    QList<bool> linkUpAtCall;

private:
    bool record(const QString &call)
    {
        calls.append(call);
        linkUpAtCall.append(Session().LinkUp);
        return !m_fails;
    }

    bool m_fails;
};

} // namespace voltari::test
