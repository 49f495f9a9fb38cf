// The node-information reply of the login.

#include "fuzzcheck.h"

#include "service/nodeinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace voltari;
    const QString reply = fuzz::text(data, size);
    const NodeInfo info = ParseNodeInfo(reply);

    // Fields are cut at "|", sub-fields at "-", the download page out of its brackets.
    for (const QString *field : {&info.clientPublicIp, &info.serviceIp, &info.serverVersion,
                                 &info.updateMode, &info.serviceHost, &info.updateUrl,
                                 &info.routeListOffered})
        FUZZ_CHECK(!field->contains(u'|'));
    // These first four fields are also cut at "-", so none of them keeps one.
    for (const QString *field :
         {&info.clientPublicIp, &info.serviceIp, &info.serverVersion, &info.updateMode})
        FUZZ_CHECK(!field->contains(u'-'));
    FUZZ_CHECK(!info.updateUrl.contains(u'(') && !info.updateUrl.contains(u')'));
    // With no "|" the reply is a single field, so the host, route list, version and download page
    // stay empty.
    if (!reply.contains(u'|')) {
        FUZZ_CHECK(info.serviceHost.isEmpty() && info.routeListOffered.isEmpty());
        FUZZ_CHECK(info.serverVersion.isEmpty() && info.updateUrl.isEmpty());
    }

    // The answering host always becomes the service host.
    const QString fallback = QStringLiteral("127.0.0.1:7000");
    const ServiceHosts byCheck = ChooseServiceHosts(NodeSource::CheckHost, info.serviceHost, fallback);
    FUZZ_CHECK(byCheck.serviceHost == info.serviceHost && byCheck.altServiceHost == fallback);
    const ServiceHosts byFallback =
        ChooseServiceHosts(NodeSource::FallbackHost, info.serviceHost, fallback);
    // FallbackHost swaps the pair: the fallback leads and the parsed host becomes the alternative.
    FUZZ_CHECK(byFallback.serviceHost == fallback && byFallback.altServiceHost == info.serviceHost);
    return 0;
}
