// voltari-render-icons OUTDIR: writes the application icon as the hicolor theme's PNGs and
// its scalable SVG under OUTDIR, from the same drawing the client paints (a build tool).
#include "shell/appicon.h"
#include "shell/appicondrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

using namespace voltari;

// Each size becomes its own NxN/apps directory under hicolor with one PNG.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString number(double value)
{
    // Up to ten significant digits with no trailing zeros, so 3.0 prints as 3 and 12.5 as 12.5.
    return QString::number(value, 'g', 10);
}

QString colour(appicondrawing::Rgb rgb)
{
    // Each channel is two lowercase hex digits, zero-padded: red 10, green 200, blue 0 give
    // #0ac800.
    return QStringLiteral("#%1%2%3")
        .arg(rgb.red, 2, 16, QLatin1Char('0'))
        .arg(rgb.green, 2, 16, QLatin1Char('0'))
        .arg(rgb.blue, 2, 16, QLatin1Char('0'));
}

QByteArray svg()
{
    namespace d = appicondrawing;
    QStringList bolt;
    // Points become "x y" pairs joined with " L" after the M, and Z closes the shape: (1,2),(3,4)
    // give M1 2 L3 4 Z.
    for (const auto &point : d::kBolt)
        bolt << number(point.x) + QLatin1Char(' ') + number(point.y);
    // The canvas size fills width, height and viewBox and also ends the gradient, which runs
    // diagonally in user space.
    const QString text =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\""
            " viewBox=\"0 0 %1 %1\">\n"
            "  <defs>\n"
            "    <linearGradient id=\"background\" gradientUnits=\"userSpaceOnUse\""
            " x1=\"0\" y1=\"0\" x2=\"%1\" y2=\"%1\">\n"
            "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
            "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
            "    </linearGradient>\n"
            "  </defs>\n"
            "  <rect x=\"%4\" y=\"%4\" width=\"%5\" height=\"%5\" rx=\"%6\" ry=\"%6\""
            " fill=\"url(#background)\"/>\n"
            "  <path d=\"M%7 Z\" fill=\"#ffffff\"/>\n"
            "</svg>\n")
            .arg(number(d::kCanvas), colour(d::kGradientFrom), colour(d::kGradientTo),
                 number(d::kSquareInset), number(d::kSquareSide), number(d::kCornerRadius),
                 bolt.join(QStringLiteral(" L")));
    return text.toUtf8();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The parent directory is created first because the PNG loop never makes scalable/apps, and a
    // short write counts as failure.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // Exits with 2 on wrong usage and with 1 when any file cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: voltari-render-icons OUTDIR\n");
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]) + QStringLiteral("/hicolor");
    for (int size : kSizes) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !AppIconImage(size).save(dir + QStringLiteral("/voltari.png"), "PNG")) {
            std::fprintf(stderr, "voltari-render-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    if (!write(out + QStringLiteral("/scalable/apps/voltari.svg"), svg())) {
        std::fprintf(stderr, "voltari-render-icons: cannot write the SVG\n");
        return 1;
    }
    return 0;
}
