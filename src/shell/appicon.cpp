/*
 * Paints the application icon, a rounded gradient square with a white bolt polygon, in the canvas
 * units of appicondrawing, scaled to the requested side. AppIcon collects the drawing at six sizes
 * into one QIcon.
 */
#include "shell/appicon.h"

#include "shell/appicondrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace voltari {

QImage AppIconImage(int size)
{
    namespace d = appicondrawing;
    // Premultiplied ARGB filled transparent, so the area outside the rounded square stays clear.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling lets every later coordinate be given in canvas units.
    p.scale(size / d::kCanvas, size / d::kCanvas);

    QLinearGradient background(0, 0, d::kCanvas, d::kCanvas);
    background.setColorAt(0, QColor(d::kGradientFrom.red, d::kGradientFrom.green,
                                    d::kGradientFrom.blue));
    background.setColorAt(1, QColor(d::kGradientTo.red, d::kGradientTo.green, d::kGradientTo.blue));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(d::kSquareInset, d::kSquareInset, d::kSquareSide, d::kSquareSide),
                      d::kCornerRadius, d::kCornerRadius);

    QPainterPath bolt;
    // The path starts at kBolt's first point and closes back to it, so kBolt must not be empty.
    bolt.moveTo(d::kBolt.front().x, d::kBolt.front().y);
    for (std::size_t i = 1; i < d::kBolt.size(); ++i)
        bolt.lineTo(d::kBolt[i].x, d::kBolt[i].y);
    bolt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bolt);
    return image;
}

QIcon AppIcon()
{
    // Made on each call: a static pixmap would outlive the application object.
    QIcon icon;
    // Each size is drawn separately rather than scaled from one image.
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}

} // namespace voltari
