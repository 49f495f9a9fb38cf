/*
 * Wraps another dial-up service and passes each overridden call straight through to it, except the
 * query for a link's addresses, which returns no value. Tests can then see how the caller copes
 * when a link is up but its addresses cannot be read. The wrapped service is held by shared
 * pointer and lives at least as long as the wrapper.
 */
#pragma once

// The real dial-up service, except that the link's addresses cannot be read.

#include "platform/dialupservice.h"

#include <memory>

namespace voltari::test {

class NoAddressDialUp : public DialUpService {
public:
    explicit NoAddressDialUp(std::shared_ptr<DialUpService> real) : m_real(std::move(real)) {}

    int writeEntry(const DialEntry &entry) override { return m_real->writeEntry(entry); }
    std::optional<DialEntry> readEntry(const QString &name) override
    {
        return m_real->readEntry(name);
    }
    bool entryExists(const QString &name) override { return m_real->entryExists(name); }
    int deleteEntry(const QString &name) override { return m_real->deleteEntry(name); }
    int dial(const QString &entryName, ProgressSink progress, quintptr &handle) override
    {
        return m_real->dial(entryName, std::move(progress), handle);
    }
    LinkStatus status(quintptr handle) override { return m_real->status(handle); }
    // The handle is ignored, so no link gets addresses, while status and counters for the same
    // handle still come from the real service.
    std::optional<LinkAddresses> addresses(quintptr) override { return std::nullopt; }
    std::optional<LinkCounters> counters(quintptr handle) override
    {
        return m_real->counters(handle);
    }
    void resetCounters(quintptr handle) override { m_real->resetCounters(handle); }
    int hangUp(quintptr handle, int waitMs) override { return m_real->hangUp(handle, waitMs); }
    std::optional<ActiveConnection> firstActive() override { return m_real->firstActive(); }

private:
    std::shared_ptr<DialUpService> m_real;
};

} // namespace voltari::test
