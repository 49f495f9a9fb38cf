#include "shell/appicon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace voltari {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient background(0, 0, 64, 64);
    background.setColorAt(0, QColor(11, 79, 124));
    background.setColorAt(1, QColor(55, 180, 232));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);

    // A lightning bolt: the accelerator.
    QPainterPath bolt;
    bolt.moveTo(36, 8);
    bolt.lineTo(16, 36);
    bolt.lineTo(30, 36);
    bolt.lineTo(26, 56);
    bolt.lineTo(48, 26);
    bolt.lineTo(34, 26);
    bolt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bolt);
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    // Made on each call: a static pixmap would outlive the application object.
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace voltari
