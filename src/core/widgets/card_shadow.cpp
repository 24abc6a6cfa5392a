/*
 * Gives a card a soft shadow by means of a sibling widget that lies beneath it and is larger on
 * each side by the shadow's reach. An event filter on the card calls follow(), which copies the
 * card's parent, place, stacking and visibility. render() makes the picture by blurring the card's
 * shape, and paintEvent() keeps it until the card's size or the pixel ratio changes, so moving a
 * card costs no new blur.
 */
#include "core/widgets/card_shadow.h"

#include "core/widgets/design_scale.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// One pass of a box blur over the alpha of a premultiplied picture whose colour is the same in every
// pixel: along rows (horizontal) or columns, each alpha becomes the mean of the 2 * radius + 1 around it.
void boxBlurAlpha(std::vector<int>& alpha, int width, int height, int radius, bool horizontal) {
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * radius + 1;
    // Holds the values from before the pass: the results are written in place, while the window
    // still has to subtract old values it has gone past.
    std::vector<int> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> int& {
            return horizontal ? alpha[static_cast<size_t>(l * width + i)] : alpha[static_cast<size_t>(i * width + l)];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<size_t>(i)] = at(i);
        }
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < length) {
                sum += line[static_cast<size_t>(i)];
            }
        }
        for (int i = 0; i < length; ++i) {
            // Always divides by the full window, so places beyond the edge count as transparent
            // and the shadow fades out there.
            at(i) = sum / window;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) {
                sum -= line[static_cast<size_t>(leaving)];
            }
            if (entering < length) {
                sum += line[static_cast<size_t>(entering)];
            }
        }
    }
}

} // namespace

CardShadow* CardShadow::attach(QWidget* card, const Look& look) {
    return new CardShadow(card, look);
}

// The card must exist already, as its parent is read at once. The shadow becomes a child of that
// parent, not of the card, since a child would be painted over the card.
CardShadow::CardShadow(QWidget* card, const Look& look)
    : QWidget(card->parentWidget())
    , _card(card)
    , _look(look) {
    setObjectName(QStringLiteral("cardShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    card->installEventFilter(this);
    // The card takes its shadow with it.
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    // The card may already be placed and shown, and then no event would come to start things off.
    follow();
}

int CardShadow::reachOf(const Look& look) {
    // The larger offset counts on all four sides, so the card's corner is always at (reach,
    // reach). A blur of 24 with an offset of (0, 8) reaches 32.
    return look.blurRadius + std::max(std::abs(look.offset.x()), std::abs(look.offset.y()));
}

QImage CardShadow::render(const QSize& cardSize, const Look& look, int cornerRadius, qreal pixelRatio) {
    const int reach = reachOf(look);
    const QSize logical = cardSize + QSize(2 * reach, 2 * reach);
    // Rounded up so that a fractional ratio cuts nothing off: 101 at 1.25 gives 127 pixels. At
    // least 1, because an image without pixels can't be painted on.
    const int width = std::max(1, static_cast<int>(std::ceil(logical.width() * pixelRatio)));
    const int height = std::max(1, static_cast<int>(std::ceil(logical.height() * pixelRatio)));
    // The card's shape in full alpha, where the shadow falls.
    QImage shape(width, height, QImage::Format_Alpha8);
    shape.fill(0);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelRatio, pixelRatio);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(reach + look.offset.x(), reach + look.offset.y()), QSizeF(cardSize)),
                            cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<int> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Read row by row because QImage may pad its rows to a multiple of four bytes.
        const uchar* row = shape.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<size_t>(y * width + x)] = row[x];
        }
    }
    // Three box passes each way come close to a Gaussian blur whose reach is the blur radius.
    const int pass = std::max(1, static_cast<int>(std::lround(look.blurRadius * pixelRatio / 3.0)));
    for (int i = 0; i < 3; ++i) {
        boxBlurAlpha(alpha, width, height, pass, true);
        boxBlurAlpha(alpha, width, height, pass, false);
    }
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    const int red = look.colour.red();
    const int green = look.colour.green();
    const int blue = look.colour.blue();
    const int opacity = look.colour.alpha();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The format wants colours already multiplied by alpha. Where the shape is full and
            // the colour's alpha is 40, a is 40, and a red of 200 is stored as 31.
            const int a = alpha[static_cast<size_t>(y * width + x)] * opacity / 255;
            row[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    // Makes the picture count in logical pixels, so that at ratio 2 it isn't drawn at twice the
    // size.
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

bool CardShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _card) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The card's events are only watched, never held back, so the card still handles them itself.
    return QWidget::eventFilter(watched, event);
}

void CardShadow::follow() {
    if (!_card) {
        return;
    }
    QWidget* parent = _card->parentWidget();
    if (parent != parentWidget()) {
        // Must come before stackUnder(), which works between siblings only. setParent() also hides
        // the widget, so visibility is set last.
        setParent(parent);
    }
    const int reach = reachOf(_look);
    setGeometry(_card->geometry().adjusted(-reach, -reach, reach, reach));
    if (parent != nullptr) {
        stackUnder(_card);
    }
    // Asks for the card's own hidden flag: a card whose window isn't shown yet counts as shown,
    // and the shadow then appears with it. A card without a parent has nothing to cast a shadow
    // on.
    setVisible(parent != nullptr && !_card->isHidden());
}

void CardShadow::paintEvent(QPaintEvent*) {
    if (!_card) {
        return;
    }
    const QSize cardSize = _card->size();
    // The ratio can change without a resize, for example when the window moves to another screen.
    if (_pictureFor != cardSize || _picture.devicePixelRatio() != devicePixelRatioF()) {
        _picture = render(cardSize, _look, DesignScale::instance().r(_look.cornerRadius), devicePixelRatioF());
        _pictureFor = cardSize;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), _picture);
}
