/*
 * Builds a toast's card and runs its life: an entrance, a wait and an exit. One animation drives
 * both movements through applyProgress, which turns a progress from 0 to 1 into opacity and a
 * sideways shift of the body. The timer and the close button both end in dismiss, which turns the
 * animation round. The card does not delete itself; it emits dismissed, and its owner removes it.
 */
#include "core/widgets/toast_card.h"

#include "core/localization/app_language.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Turns design units into whole pixels, never below 1, so that thin parts survive a small window:
// 5 units at scale 0.5 give 3, and 1 unit at 0.1 still gives 1.
int scaled(double scale, double units) {
    return std::max(1, static_cast<int>(std::lround(units * scale)));
}

// The kind's sign drawn in its accent colour: a check mark in a circle, an error sign, a warning
// triangle or an information sign.
class ToastIcon : public QWidget {
public:
    ToastIcon(AppNotifType type, QColor accent, int size, QWidget* parent)
        : QWidget(parent)
        , _type(type)
        , _accent(accent) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the outer half of the pen. A 22 pixel icon has a side of 19
        // and a pen of 1.9, which reaches 0.95 beyond the outline, within the 1.5 left free.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const double side = box.width();
        QPen pen(_accent, std::max(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF c = box.center();
        switch (_type) {
        case AppNotifType::success: {
            painter.drawEllipse(box);
            QPainterPath check;
            check.moveTo(c.x() - side * 0.22, c.y());
            check.lineTo(c.x() - side * 0.05, c.y() + side * 0.17);
            check.lineTo(c.x() + side * 0.24, c.y() - side * 0.15);
            painter.drawPath(check);
            break;
        }
        case AppNotifType::error:
            painter.setBrush(_accent);
            painter.drawEllipse(box);
            // The disc is filled with the accent, so the sign on it has to be white. The round cap
            // is what makes the single point below show as a dot.
            painter.setPen(QPen(Qt::white, pen.widthF(), Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(c.x(), c.y() - side * 0.25), QPointF(c.x(), c.y() + side * 0.05));
            painter.drawPoint(QPointF(c.x(), c.y() + side * 0.22));
            break;
        case AppNotifType::warning: {
            QPainterPath triangle;
            triangle.moveTo(c.x(), box.top());
            triangle.lineTo(box.right(), box.bottom());
            triangle.lineTo(box.left(), box.bottom());
            triangle.closeSubpath();
            painter.drawPath(triangle);
            painter.drawLine(QPointF(c.x(), c.y() - side * 0.12), QPointF(c.x(), c.y() + side * 0.14));
            painter.drawPoint(QPointF(c.x(), c.y() + side * 0.3));
            break;
        }
        case AppNotifType::info:
            painter.drawEllipse(box);
            painter.drawPoint(QPointF(c.x(), c.y() - side * 0.22));
            painter.drawLine(QPointF(c.x(), c.y() - side * 0.05), QPointF(c.x(), c.y() + side * 0.24));
            break;
        }
    }

private:
    AppNotifType _type;
    QColor _accent;
};

} // namespace

ToastCard::ToastCard(const ToastQueue::Toast& toast, double scale, QWidget* parent)
    : QWidget(parent)
    , _id(toast.id)
    , _type(toast.type) {
    const ToastStyle style = ToastQueue::styleOf(toast.type);
    setObjectName(QStringLiteral("toastCard"));
    setAttribute(Qt::WA_StyledBackground);

    // The body is what slides; the card itself only reserves the place.
    _body = new QWidget(this);
    // The style sheet below selects by this name, so its border does not spread to the child
    // widgets.
    _body->setObjectName(QStringLiteral("toastBody"));
    _body->setAttribute(Qt::WA_StyledBackground);
    _body->setStyleSheet(
        QStringLiteral("#toastBody { background: white; border: 1px solid #B2EBF2; border-radius: "
                       "%1px; }")
            .arg(scaled(scale, 12)));

    auto* row = new QHBoxLayout(_body);
    row->setContentsMargins(0, 0, scaled(scale, 6), 0);
    row->setSpacing(scaled(scale, 10));

    auto* strip = new QWidget(_body);
    strip->setFixedWidth(scaled(scale, 5));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(
        QStringLiteral("background: %1; border-top-left-radius: %2px; border-bottom-left-radius: %2px;")
            .arg(style.accent.name())
            .arg(scaled(scale, 12)));
    row->addWidget(strip);

    row->addWidget(new ToastIcon(toast.type, style.accent, scaled(scale, 22), _body), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, scaled(scale, 12), 0, scaled(scale, 12));
    texts->setSpacing(scaled(scale, 2));
    auto* title = new QLabel(Lang::translate(style.title), _body);
    title->setObjectName(QStringLiteral("toastTitle"));
    QFont titleFont = title->font();
    // The floor keeps the text legible in small windows: at scale 0.5 the 13 units would give 7
    // pixels, and 10 are used.
    titleFont.setPixelSize(std::max(10, scaled(scale, 13)));
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* text = new QLabel(toast.message, _body);
    text->setObjectName(QStringLiteral("toastMessage"));
    text->setWordWrap(true);
    // Markup characters in a message are shown as they are, not interpreted.
    text->setTextFormat(Qt::PlainText);
    // Urdu starts at the left edge too: the layout stays left to right in both languages.
    text->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont textFont = text->font();
    textFont.setPixelSize(std::max(9, scaled(scale, 12)));
    text->setFont(textFont);
    text->setStyleSheet(QStringLiteral("color: #424242;"));
    texts->addWidget(title);
    texts->addWidget(text);
    row->addLayout(texts, 1);

    _close = new QToolButton(_body);
    _close->setObjectName(QStringLiteral("toastCloseButton"));
    _close->setText(QStringLiteral("✕"));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, &ToastCard::dismiss);
    row->addWidget(_close, 0, Qt::AlignTop);

    // Between 280 and 360 units wide, as wide as the message needs; as tall as its wrapped text.
    const int chrome = row->sizeHint().width() - text->sizeHint().width();
    const int width = std::clamp(chrome + text->fontMetrics().horizontalAdvance(toast.message),
                                 scaled(scale, 280), scaled(scale, 360));
    // The height depends on the wrapping, so it can only be asked for once the width is settled.
    const int height =
        row->hasHeightForWidth() ? row->totalHeightForWidth(width) : row->totalSizeHint().height();
    setFixedSize(width, height);

    _opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(_opacity);
    _animation = new QVariantAnimation(this);
    _animation->setDuration(animationMs);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toDouble()); });
    // The same signal ends the entrance and the exit; only the exit may report the card as gone.
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        if (_leaving) {
            emit dismissed(_id);
        }
    });
    // Puts the card in its transparent, shifted starting state before it is first painted. It
    // needs the body, the opacity effect and the fixed width set above.
    applyProgress(0.0);
    _animation->start();

    _timer.setSingleShot(true);
    _timer.setInterval(style.durationMs);
    connect(&_timer, &QTimer::timeout, this, &ToastCard::dismiss);
    // The display time runs from construction, so it includes the entrance.
    _timer.start();
}

// The label is the only place the text is kept; it is found by its object name, which must stay in
// step with the constructor.
QString ToastCard::message() const {
    const auto* text = findChild<QLabel*>(QStringLiteral("toastMessage"));
    return text ? text->text() : QString();
}

// The shift is a fraction of the card's width. For a card 320 wide, progress 0 gives opacity 0 and
// a shift of 96 pixels, progress 0.5 gives 0.75 and 12 pixels, and progress 1 gives full opacity
// and no shift.
void ToastCard::applyProgress(double progress) {
    _opacity->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress));
    _slide = 0.3 * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress));
    _body->setGeometry(static_cast<int>(std::lround(_slide * width())), 0, width(), height());
}

void ToastCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout places the body, so a new size has to be passed on here, keeping the current
    // shift.
    _body->setGeometry(static_cast<int>(std::lround(_slide * width())), 0, width(), height());
}

void ToastCard::dismiss() {
    if (_leaving) {
        return;
    }
    // Set before the signal, so that a call to dismiss from a receiver returns at once.
    _leaving = true;
    _timer.stop();
    emit leaving(_id);
    // A hidden card has no exit to show, so both signals are emitted within this call.
    if (!isVisible()) {
        emit dismissed(_id);
        return;
    }
    // Run the entrance backwards from wherever it is.
    _animation->pause();
    const QVariant current = _animation->currentValue();
    _animation->stop();
    // Starting from the value reached avoids a jump when the card is dismissed during its
    // entrance.
    _animation->setStartValue(current.isValid() ? current.toDouble() : 1.0);
    _animation->setEndValue(0.0);
    // The progress itself stays linear because applyProgress already applies the easing.
    _animation->setEasingCurve(QEasingCurve::Linear);
    // The exit takes time in proportion to the way back: from 0.5 it lasts 131 ms, from 1 it lasts
    // 261. The extra millisecond keeps the duration above zero when the card leaves at progress 0.
    _animation->setDuration(static_cast<int>(animationMs * (current.isValid() ? current.toDouble() : 1.0)) +
                            1);
    _animation->start();
}
