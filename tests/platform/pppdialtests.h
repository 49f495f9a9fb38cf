#pragma once

// The pppd dialler's tests, run against each way of reaching it: in this process, or
// through voltari-helper. Each test executable instantiates the suites with its own.

#include "netcfg/netnssandbox.h"
#include "platform/dialupservice.h"
#include "platform/linux/pppdialup.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace voltari::test {

// A dialler under test and what keeps it working (a daemon and its connection).
class DialUpUnderTest {
public:
    DialUpUnderTest(std::shared_ptr<DialUpService> service, QString runtimeFolder,
                    std::shared_ptr<void> keep = {})
        : m_keep(std::move(keep)), m_service(std::move(service)),
          m_runtimeFolder(std::move(runtimeFolder))
    {
    }

    DialUpService *operator->() const { return m_service.get(); }
    DialUpService &operator*() const { return *m_service; }
    bool valid() const { return m_service != nullptr; }
    // Where the dialler keeps its entries' files.
    const QString &runtimeFolder() const { return m_runtimeFolder; }
    PppFiles files() const { return PppFiles(m_runtimeFolder); }

private:
    std::shared_ptr<void> m_keep; // outlives the service
    std::shared_ptr<DialUpService> m_service;
    QString m_runtimeFolder;
};

class PppDialBackend {
public:
    virtual ~PppDialBackend() = default;
    virtual const char *name() const = 0;
    // Whether every test needs a network namespace of its own (a daemon runs there).
    virtual bool needsSandbox() const = 0;
    // A dialler with these options; the environment (the stand-in's settings) is read now.
    virtual DialUpUnderTest make(const PppDialOptions &options,
                                 const QTemporaryDir &scratch) const = 0;
};

std::string BackendName(const ::testing::TestParamInfo<const PppDialBackend *> &info);

class PppDialTest : public ::testing::TestWithParam<const PppDialBackend *> {
protected:
    void SetUp() override;

    DialUpUnderTest makeDialUp() const { return GetParam()->make(m_options, m_dir); }
    static DialEntry entry(DialProtocol protocol = DialProtocol::Pptp);
    // The dial's end as the status query reads it, waiting up to 10 s.
    static LinkStatus waitEnded(DialUpService &dialup, quintptr handle);
    // What the stand-in recorded of the kind ("arg", "option").
    QStringList recorded(const char *kind) const;

    QTemporaryDir m_dir;
    PppDialOptions m_options;
    QString m_record;
    // A namespace of the test's own, for links and for a daemon.
    std::unique_ptr<NetnsSandbox> m_sandbox;
};

class PppLinkTest : public PppDialTest {
protected:
    void SetUp() override;
};

} // namespace voltari::test
