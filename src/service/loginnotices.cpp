/*
 * Builds the two warnings the login window shows about stored preferences, each as a LoginMessage
 * in the chosen language with a warning icon.
 */
#include "service/loginnotices.h"

#include "platform/registrystore.h"
#include "shell/language.h"

namespace voltari {

std::optional<LoginMessage> SettingsSetAsideMessage(RegistryStore &store, int languageCode)
{
    // The list is taken rather than read, so the message appears once until more hives are set
    // aside.
    const QStringList kept = store.takeSetAsideHives();
    if (kept.isEmpty())
        return std::nullopt;
    // Each kept file name goes on its own line in place of %1.
    const QString files = kept.join(QLatin1Char('\n'));
    return LoginMessage{
        DisplayText(languageCode,
                    u"The saved settings could not be read. They were kept as:\n%1\n"
                    u"The program starts with default settings.",
                    u"无法读取已保存的设置，原文件已另存为：\n%1\n程序将使用默认设置。")
            .arg(files),
        MessageIcon::Warning};
}

LoginMessage PasswordNotRememberedMessage(int languageCode)
{
    return {DisplayText(languageCode,
                        u"The password could not be stored securely (the keyring did not answer "
                        u"or is locked), so it is not remembered this time.",
                        u"无法安全保存密码（密钥环没有响应或已锁定），本次不记住密码。"),
            MessageIcon::Warning};
}

} // namespace voltari
