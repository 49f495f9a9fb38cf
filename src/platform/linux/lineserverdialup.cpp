/*
 * Makes a LineLink dial for each dial entry, using options fixed at construction.
 * optionsFromEnvironment supplies the default options, with the port taken from the build unless
 * the environment overrides it.
 */
#include "platform/linux/lineserverdialup.h"

#include "buildsettings.h"

#include <utility>

namespace voltari {

LineServerDialUp::LineServerDialUp(LineDialOptions options) : m_options(options)
{
}

LineDialOptions LineServerDialUp::optionsFromEnvironment()
{
    LineDialOptions options;
    options.port = static_cast<quint16>(build::kLinePort);
    bool ok = false;
    // A missing, non-numeric or out-of-range VOLTARI_LINE_PORT keeps the build port; 0 and 70000
    // are both ignored.
    const int port = qEnvironmentVariableIntValue("VOLTARI_LINE_PORT", &ok);
    if (ok && port > 0 && port <= 65535)
        options.port = static_cast<quint16>(port);
    return options;
}

int LineServerDialUp::makeLink(const DialEntry &entry, quintptr handle, ProgressSink progress,
                               std::shared_ptr<DialLink> &link)
{
    // The entry's phone number serves as the server address or host name.
    const LineTarget target{entry.name, entry.phoneNumber, entry.userName, entry.password};
    link = std::make_shared<LineLink>(handle, target, std::move(progress), m_options);
    // Creating the link cannot fail here, so the result is always 0.
    return 0;
}

} // namespace voltari
