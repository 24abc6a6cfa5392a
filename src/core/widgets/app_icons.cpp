#include "core/widgets/app_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {
QByteArray svgOf(const QString& name, const QColor& colour) {
    static QHash<QString, QByteArray> sources;
    auto found = sources.find(name);
    if (found == sources.end()) {
        QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
        found = sources.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray svg = *found;
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

QPixmap render(QSvgRenderer& renderer, const QSize& size) {
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}
} // namespace

QPixmap AppIcons::pixmap(const QString& name, const QColor& colour, int size) {
    QSvgRenderer renderer(svgOf(name, colour));
    return render(renderer, QSize(size, size));
}

QIcon AppIcons::icon(const QString& name, const QColor& colour) {
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64}) {
        icon.addPixmap(pixmap(name, colour, size));
    }
    return icon;
}

QPixmap AppIcons::picture(const QString& name, const QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
    const QSize fitted =
        name == QLatin1String("banner") ? size : renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    return render(renderer, fitted);
}
