/*
 * Picks the first installed family from a fixed list of CJK fonts, keeps Qt's default family when
 * none is present, and makes the result at 9 points every widget's default font.
 */
#include "shell/appstyle.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace voltari {

void InstallAppLook()
{
    QFont font = QApplication::font();
    const QStringList families = QFontDatabase::families();
    for (const char *candidate : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei",
                                  "Source Han Sans SC", "Droid Sans Fallback"}) {
        if (families.contains(QLatin1String(candidate))) {
            font.setFamilies({QLatin1String(candidate)});
            break;
        }
    }
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace voltari
