/*
 * Builds the form fields of the online status report and reads its reply. Only a request that
 * succeeded with a reply equal to the build's over-limit token leads to the forced-disconnect
 * texts of OverLimitView.
 */
#include "service/statusreport.h"

#include "buildsettings.h"
#include "shell/language.h"

namespace voltari {

FormFields StatusReportFields(const StatusReportValues &values)
{
    // Byte counts and online time go out as decimal text: 1536 bytes sent become "1536".
    return {{QStringLiteral("serverip"), values.serverIp},
            {QStringLiteral("userpeerip"), values.userPeerIp},
            {QStringLiteral("clientip"), values.clientIp},
            {QStringLiteral("uniqueid"), values.uniqueId},
            {QStringLiteral("username"), values.userName},
            {QStringLiteral("xmitdata"), QString::number(values.bytesSent)},
            {QStringLiteral("recvdata"), QString::number(values.bytesReceived)},
            {QStringLiteral("onlinetime"), QString::number(values.onlineMs)}};
}

StatusVerdict JudgeStatusReply(const PostResult &result)
{
    // A failed request counts as AllWell even when its reply text equals the token.
    if (result.ok && result.reply == QLatin1String(build::kOverlimitToken))
        return StatusVerdict::OverLimit;
    return StatusVerdict::AllWell;
}

ForcedDisconnectView OverLimitView(int languageCode)
{
    return {DisplayText(languageCode, u"Disconnected", u"已经断开"),
            DisplayText(languageCode,
                        u"Your account has been beyond the online computer connection number, "
                        u"please check the previous connection is disconnected",
                        u"您的帐户已经超出在线电脑连接数，请检查以前的连接是否断开")};
}

} // namespace voltari
