#include "core/widgets/app_icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <utility>

namespace {

// The largest side an icon is drawn at, times the screen's ratio (in device pixels): a larger request
// gets this size, as it did when an icon was made of six sizes drawn in advance.
constexpr int largestIconSide = 64;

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

qreal screenRatio() {
    return qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
}

QPixmap render(QSvgRenderer& renderer, const QSize& size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// A drawing kept in the process's cache of pixmaps (bounded; the least used go first) under its key,
// drawn when it is not there.
template <typename Draw> QPixmap cached(const QString& key, Draw draw) {
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw();
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// A line icon in one colour, drawn at the size asked for when it is first asked for and kept in the
// cache of pixmaps; a disabled or selected look is made by the style, as for any icon.
class LineIconEngine final : public QIconEngine {
public:
    LineIconEngine(QString name, QColor colour)
        : _name(std::move(name))
        , _colour(std::move(colour)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Q_UNUSED(state);
        const int side = sideFor(size);
        if (side <= 0) {
            return QPixmap();
        }
        QPixmap drawn = cached(keyOf(side, QIcon::Normal), [this, side] {
            QSvgRenderer renderer(svgOf(_name, _colour));
            return render(renderer, QSize(side, side), 1.0);
        });
        if (mode == QIcon::Normal || qobject_cast<QApplication*>(qApp) == nullptr) {
            return drawn;
        }
        return cached(keyOf(side, mode), [&drawn, mode] {
            QStyleOption option(0);
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        });
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        const int side = sideFor(size);
        return QSize(side, side);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatio() : screenRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QIconEngine* clone() const override { return new LineIconEngine(_name, _colour); }
    QString key() const override { return QStringLiteral("vazurirLineIcon"); }

private:
    static int sideFor(const QSize& size) {
        const int largest = qRound(largestIconSide * screenRatio());
        return std::min({size.width(), size.height(), largest});
    }

    QString keyOf(int side, QIcon::Mode mode) const {
        return QStringLiteral("vazurir-icon:%1:%2:%3:%4")
            .arg(_name, _colour.name(QColor::HexArgb))
            .arg(side)
            .arg(static_cast<int>(mode));
    }

    QString _name;
    QColor _colour;
};

} // namespace

QPixmap AppIcons::pixmap(const QString& name, const QColor& colour, int size) {
    const qreal ratio = screenRatio();
    const QString key = QStringLiteral("vazurir-pixmap:%1:%2:%3:%4")
                            .arg(name, colour.name(QColor::HexArgb))
                            .arg(size)
                            .arg(ratio);
    return cached(key, [&name, &colour, size, ratio] {
        QSvgRenderer renderer(svgOf(name, colour));
        return render(renderer, QSize(size, size), ratio);
    });
}

QIcon AppIcons::icon(const QString& name, const QColor& colour) {
    // One icon per name and colour for the whole run: every copy shares its drawings.
    static QHash<QString, QIcon> icons;
    const QString key = name + QLatin1Char(':') + colour.name(QColor::HexArgb);
    auto found = icons.find(key);
    if (found == icons.end()) {
        found = icons.insert(key, QIcon(new LineIconEngine(name, colour)));
    }
    return *found;
}

QPixmap AppIcons::picture(const QString& name, const QSize& size) {
    const qreal ratio = screenRatio();
    const QString key = QStringLiteral("vazurir-picture:%1:%2x%3:%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    return cached(key, [&name, &size, ratio] {
        QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
        const QSize fitted =
            name == QLatin1String("banner") ? size : renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
        return render(renderer, fitted, ratio);
    });
}
