/*
 * Starts services by sending the name to the helper daemon in a service.start call; nothing is
 * done locally.
 */
#include "platform/helper/helperservicecontrol.h"

#include "platform/helper/helperclient.h"
#include "platform/helper/helperframe.h"

namespace voltari {

HelperServiceControl::HelperServiceControl(std::shared_ptr<helper::HelperClient> client)
    : m_client(std::move(client))
{
}

bool HelperServiceControl::startService(const QString &name)
{
    const helper::CallResult call =
        m_client->call(QStringLiteral("service.start"), {{QStringLiteral("name"), name}});
    // Only a successful call whose started field ReadBool reads as true gives true; an unreadable
    // field counts as false.
    return call.ok() && helper::ReadBool(call.result->value(u"started")).value_or(false);
}

} // namespace voltari
