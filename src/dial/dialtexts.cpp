/*
 * Builds the user-facing texts of the dial: messages, status lines, balloon texts and traffic
 * figures, each chosen by the language code. Most functions hand an English and a Chinese text to
 * DisplayText and let it pick. A few check LanguageEnglish or LanguageTraditional themselves and
 * then pass DisplayText an empty English text on the remaining path. Multi-part messages join
 * their parts with kParagraph. KilobytesRounded and ElapsedClock supply the figures TrafficText
 * shows.
 */
#include "dial/dialtexts.h"

#include "platform/dialupservice.h"
#include "shell/language.h"
#include "textweb/codecs.h"

#include <QTime>

namespace voltari {
namespace {

// Parts of a multi-part message are separated by an empty line.
const QString kParagraph = QStringLiteral("\r\n\r\n");

} // namespace

QString LineMissingMessage(int languageCode)
{
    return DisplayText(languageCode, u"Error occurred, please close the program to run",
                       u"发生错误，请关闭程序再重新运行");
}

QString L2tpUnsupportedMessage(int languageCode)
{
    return DisplayText(languageCode,
                       u"System error, does not support L2TP, will be linked with PPTP",
                       u"系统出错，不支持L2TP，将以PPTP模式连接");
}

QString L2tpFirstUseMessage(int languageCode)
{
    // Two numbered parts separated by an empty line, with the same layout in both languages.
    return DisplayText(languageCode,
                       QString(QStringLiteral("1、Setting L2TP parameters, please wait for 10 seconds") +
                               kParagraph +
                               QStringLiteral("2、If there is a special problem, please restart your computer")),
                       QString(QStringLiteral("1、此台电脑是第一次使用L2TP模式，点击确定后将自动进行必要的参数设置，请稍等10秒左右") +
                               kParagraph +
                               QStringLiteral("2、如果导致您的网络断线或无法成功连接，请重新启动电脑再试")));
}

QString L2tpPreparingStatus(int languageCode)
{
    return DisplayText(languageCode, u"Setting L2TP parameters, please wait for 10 seconds...",
                       u"正在进行L2TP设置，请稍等10秒左右......");
}

// Shown by the dial sequence when the credential request got no reply.
QString CredentialsUnreachableStatus(int languageCode)
{
    return DisplayText(languageCode,
                       u"network quality is poor, please try connecting again or try again later",
                       u"服务器繁忙或此时网络质量差，请更换线路或稍后再试");
}

// Shown by the dial sequence when the service reply named no user.
QString CredentialsMissingMessage(int languageCode)
{
    return DisplayText(languageCode,
                       u"Unable to query the server line information, please try connecting "
                       u"again or try again later.",
                       u"无法向服务器查询线路信息，请重新尝试连接或稍后再试.");
}

// Shown by the dial sequence when writing the dial entry failed.
QString EntryWriteFailedMessage(int languageCode)
{
    const QStringList english = {
        QStringLiteral("Unable to establish a connection, please try one or more of the "
                       "following operation:"),
        QStringLiteral("1、Your computer is the first use of L2TP protocol to login, please "
                       "reboot your computer."),
        QStringLiteral("2、The window7 system, the need to close the client, then right click "
                       "the client file select run as Administrator"),
        QStringLiteral("3、Open computer control panel -> open administrative tools -> Open "
                       "Service -> Telephony and server is set to automatic and start"),
        QStringLiteral("4、To reopen the client software"),
    };
    const QStringList simplified = {
        QStringLiteral("无法建立连接，请您尝试以下其中一种或多种操作:"),
        QStringLiteral("1、您的电脑是第一次使用L2TP协议登录，请您重新启动电脑即可"),
        QStringLiteral("2、window7系统，需关闭客户端，再以右键单击客户端文件选择以管理员身份运行"),
        QStringLiteral("3、打开电脑控制面板-->打开管理工具--->打开服务--->把Telephony及server设为自动并启动"),
        QStringLiteral("4、关闭客户端后重新打开"),
    };
    // Five lines per language, joined so that each step stands as its own paragraph.
    return DisplayText(languageCode, english.join(kParagraph), simplified.join(kParagraph));
}

QString DialNotStartedStatus(int error, const QString &statusText, int languageCode)
{
    // Joins the code and the status text with a hyphen: 623 and "text" give "623-text" after the
    // label.
    const QString detail = QString::number(error) + u'-' + statusText;
    return DisplayText(languageCode, u"Error cole:", u"错误代码") + detail;
}

ProgressTexts DialProgressTexts(const QString &lineName, int languageCode)
{
    // English returns fixed texts here, and its panel and status texts differ by one dot. The
    // other languages use one Chinese text for both panel and status.
    if (languageCode == LanguageEnglish)
        return {QStringLiteral("Connecting...."), QStringLiteral("Connecting..."),
                QStringLiteral("Line:") + lineName};
    const QString connecting = DisplayText(languageCode, u"", u"正在建立连接");
    return {connecting, connecting, DisplayText(languageCode, u"", u"连接线路：") + lineName};
}

QString ProtocolLabelText(bool l2tp, int languageCode)
{
    return l2tp ? DisplayText(languageCode, u"Protocol: L2TP", u"协议:L2TP")
                : DisplayText(languageCode, u"Protocol: PPTP", u"协议:PPTP");
}

QString DialErrorStatus(int error, int languageCode)
{
    QString reason;
    // Codes without their own case, for example 720, get the text asking for another line.
    switch (error) {
    case 691:
        reason = DisplayText(languageCode, u"Username or password cannot be verified",
                             u"用户名和密码无法验证");
        break;
    case 930:
        reason = DisplayText(languageCode, u"cannot be authenticated", u"服务器无法进行身份验证");
        break;
    case 619:
    case 800:
        reason = DisplayText(languageCode, u"May your network to limit or the line fault",
                             u"可能您的网络有限制或此线路存在故障");
        break;
    case 633:
    case 756:
        reason = DisplayText(languageCode,
                             u"System fault, please open the client or restart the computer",
                             u"系统故障，请重新打开客户端或重新启动电脑");
        break;
    default:
        reason = DisplayText(languageCode, u"Unable to connect, please replace the line",
                             u"无法连接，请更换线路");
        break;
    }
    // For example, 800 in English gives "Error:800 May your network to limit or the line fault",
    // the same reason as 619.
    return DisplayText(languageCode, u"Error:", u"错误：") + QString::number(error) + u' ' +
           reason;
}

QString DialDeadlineStatus(int languageCode)
{
    return DisplayText(languageCode, u"Unable to connect, please replace the other line retry",
                       u"不能连接，请更换其它线路再试");
}

StateTexts ConnectedTexts(int languageCode)
{
    return {DisplayText(languageCode, u"Connected", u"连接成功"),
            DisplayText(languageCode, u"Connected", u"服务器连接成功")};
}

QString DisconnectingStatus(int languageCode)
{
    return DisplayText(languageCode, u"disconnecting....", u"正在断开");
}

StateTexts DisconnectedTexts(int languageCode)
{
    return {DisplayText(languageCode, u"Disconected", u"连接已经断开"),
            DisplayText(languageCode, u"Disconnected", u"连接已断开")};
}

QString DropStatus(int languageCode)
{
    return DisplayText(languageCode, u"Disconnected", u"已断开连接");
}

DropBalloon DropBalloonTexts(int languageCode)
{
    return {DisplayText(languageCode, u"Status Info", u"断开提示"),
            DisplayText(languageCode, u"vpn is disconnected", u"已经断开连接")};
}

QString NextLineStatus(int languageCode)
{
    return DisplayText(languageCode, u"ready to connect next line...", u"正在准备连接下一条线路");
}

QString ConnectBalloonText(const QString &userName, const QString &accountInfo, int languageCode)
{
    // The user name is never converted to Traditional characters; the rest is.
    if (languageCode == LanguageEnglish)
        return QStringLiteral("UserName:") + userName + u'\n' + accountInfo;
    // The user name is appended outside DisplayText, while the label and accountInfo pass through
    // it.
    return DisplayText(languageCode, u"", u"用户名:") + userName + u'\n' +
           DisplayText(languageCode, u"", accountInfo);
}

quint64 KilobytesRounded(quint64 bytes)
{
    // Rounds to the nearest thousand, with ties going to the even count: 1500 gives 2, 2500 gives
    // 2 and 2501 gives 3.
    const quint64 whole = bytes / 1000;
    const quint64 rest = bytes % 1000;
    if (rest > 500 || (rest == 500 && whole % 2 == 1))
        return whole + 1;
    return whole;
}

QString ElapsedClock(qint64 elapsedMs)
{
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    // Keeps the clock within one day: 25 hours shows as "01:00:00", and a negative value counts
    // back from midnight, so -1000 shows "23:59:59". The result stays below 86400000, so the int
    // cast cannot overflow.
    qint64 ms = elapsedMs % kDayMs;
    if (ms < 0)
        ms += kDayMs;
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss"));
}

QString TrafficText(quint64 bytesSent, quint64 bytesReceived, qint64 elapsedMs,
                    int languageCode)
{
    // For example, 1500 bytes sent, 2500 received and 3661000 ms give "Data:2KB/2KB
    // Time:01:01:01" in English.
    const QString amounts = QString::number(KilobytesRounded(bytesSent)) + QStringLiteral("KB/") +
                            QString::number(KilobytesRounded(bytesReceived)) + QStringLiteral("KB");
    const QString clock = ElapsedClock(elapsedMs);
    if (languageCode == LanguageEnglish)
        return QStringLiteral("Data:") + amounts + QStringLiteral("  Time:") + clock;
    return DisplayText(languageCode, u"", u"已加速:") + amounts +
           DisplayText(languageCode, u"", u"  在线时间:") + clock;
}

QString L2tpForceQuestion(int languageCode)
{
    return DisplayText(languageCode, u"Will force L2TP settings ?", u"确定要强制生效L2TP的设置吗？");
}

QString L2tpForcedMessage(int languageCode)
{
    // The Traditional text is its own sentence, not the Simplified one converted.
    if (languageCode == LanguageTraditional)
        return ToTraditional(QStringLiteral("强制生效完成,尝试继续连接"));
    // English and Simplified each keep two paragraphs, while the Traditional branch above is a
    // single line.
    return DisplayText(languageCode,
                       QString(QStringLiteral("Have finished setting!") + kParagraph +
                               QStringLiteral("Try to connect")),
                       QString(QStringLiteral("强制生效OK!") + kParagraph +
                               QStringLiteral("尝试继续连接")));
}

QString DialReadinessStatus(int error, int languageCode)
{
    // 0 means dialling can work and yields an empty string. Any code other than the two named ones
    // gets the generic text.
    switch (error) {
    case 0:
        return {};
    case dialerror::CannotLoad:
        return DisplayText(languageCode, u"pppd is not installed: dialling cannot work",
                           u"未安装pppd，无法拨号连接");
    case dialerror::AccessDenied:
        return DisplayText(languageCode,
                           u"No right to dial or change routes: run as root or with "
                           u"CAP_NET_ADMIN",
                           u"没有拨号和修改路由的权限，请以root或CAP_NET_ADMIN权限运行");
    default:
        return DisplayText(languageCode, u"Dialling cannot work on this system",
                           u"此系统无法拨号连接");
    }
}

} // namespace voltari
