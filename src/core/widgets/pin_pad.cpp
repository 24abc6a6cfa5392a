/*
 * Collects clicked digits in _pin and shows their number as filled dots. The constructor builds
 * the dots, the wait label and the keys, and makeKey wires each key to tapDigit or backspace. Each
 * change of _pin is followed by refreshDots, and the digit that fills the pad then emits
 * completed. A wait text set by the owner overrides this: the keys are disabled and tapDigit
 * returns early until the text is empty again.
 */
#include "core/widgets/pin_pad.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/pin_pad_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr double keyDiameter = 68;
constexpr double dotDiameter = 16;
} // namespace

PinPad::PinPad(int length, PinPadController* controller, QWidget* parent)
    : QWidget(parent)
    , _length(length) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* dots = new QHBoxLayout;
    dots->addStretch();
    for (int i = 0; i < length; ++i) {
        auto* dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("pinDot%1").arg(i));
        _dots.append(dot);
        dots->addWidget(dot);
    }
    dots->addStretch();
    column->addLayout(dots);

    _waitLabel = new QLabel(this);
    _waitLabel->setObjectName(QStringLiteral("pinWaitLabel"));
    _waitLabel->setAlignment(Qt::AlignCenter);
    _waitLabel->setWordWrap(true);
    _waitLabel->setProperty("role", "subtitle");
    _waitLabel->setVisible(false);
    column->addWidget(_waitLabel);

    auto* keys = new QGridLayout;
    const QStringList digits{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                             QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    // Three keys to a row: index 5, the digit 6, lands in row 1, column 2. The 0 then goes under
    // the 8, in row 3, column 1.
    for (int i = 0; i < digits.size(); ++i) {
        keys->addWidget(makeKey(digits.at(i)), i / 3, i % 3, Qt::AlignCenter);
    }
    keys->addWidget(makeKey(QStringLiteral("0")), 3, 1, Qt::AlignCenter);
    // The empty text makes makeKey wire this key to backspace. It is named here because makeKey
    // names digit keys only.
    auto* erase = makeKey(QString());
    erase->setObjectName(QStringLiteral("pinBackspace"));
    erase->setIcon(AppIcons::icon(QStringLiteral("backspace"), AppTheme::text()));
    keys->addWidget(erase, 3, 2, Qt::AlignCenter);
    column->addLayout(keys);

    // Dots and keys get equal width and height, so a radius of half that size makes them round.
    // refreshDots comes last because the radius in the dots' sheet has to follow their new size.
    DesignScale::bind(this, [this, keys](const DesignScale& scale) {
        keys->setSpacing(scale.r(16));
        for (QLabel* dot : std::as_const(_dots)) {
            dot->setFixedSize(scale.r(dotDiameter), scale.r(dotDiameter));
        }
        for (QPushButton* key : findChildren<QPushButton*>()) {
            // A size of 68 gives a radius of 34 and an icon of 22. In the sheet below, each arg
            // call fills the lowest markers left: the radius, the font size, three colours, and
            // last the size, which goes into all four %6.
            const int size = scale.r(keyDiameter);
            key->setFixedSize(size, size);
            key->setIconSize(QSize(size / 3, size / 3));
            // Sizes go into the sheet too: the application's button rules would otherwise shrink the key.
            key->setStyleSheet(QStringLiteral("QPushButton { min-width: %6px; max-width: %6px; min-height: %6px;"
                                              " max-height: %6px; border-radius: %1px; font-size: %2px; font-weight: 600;"
                                              " background: #FFFFFF; border: 1px solid %3; padding: 0; }"
                                              "QPushButton:hover { background: %4; }"
                                              "QPushButton:pressed { background: %5; }")
                                   .arg(size / 2)
                                   .arg(scale.font(24))
                                   .arg(AppTheme::border().name(), AppTheme::primaryLight().name(),
                                        AppTheme::primarySoft().name())
                                   .arg(size));
        }
        refreshDots();
    });

    if (controller != nullptr) {
        connect(controller, &PinPadController::clearRequested, this, &PinPad::clear);
    }
    refreshDots();
}

QPushButton* PinPad::makeKey(const QString& text) {
    auto* key = new QPushButton(text, this);
    _keys.append(key);
    key->setCursor(Qt::PointingHandCursor);
    // Without focus on click, the keyboard focus stays where it was while digits are tapped.
    key->setFocusPolicy(Qt::NoFocus);
    if (text.isEmpty()) {
        connect(key, &QPushButton::clicked, this, &PinPad::backspace);
    } else {
        key->setObjectName(QStringLiteral("pinKey") + text);
        connect(key, &QPushButton::clicked, this, [this, text] { tapDigit(text); });
    }
    return key;
}

// Ignores the digit while waiting or when the pad is full, so completed is emitted once per
// filling: with length 4, a fifth tap does nothing until a digit is erased or the pad is cleared.
// The dots are redrawn before the signal, so listeners already find the pad showing the full PIN.
void PinPad::tapDigit(const QString& digit) {
    if (isWaiting() || _pin.size() >= _length) {
        return;
    }
    _pin += digit;
    refreshDots();
    if (_pin.size() == _length) {
        emit completed(_pin);
    }
}

void PinPad::backspace() {
    if (_pin.isEmpty()) {
        return;
    }
    _pin.chop(1);
    refreshDots();
}

void PinPad::clear() {
    _pin.clear();
    refreshDots();
}

// The text is stored first because isWaiting reads it. Going from one wait text to another empties
// the pad again, while ending the wait leaves _pin as it is. The same text twice changes nothing.
void PinPad::setWaitText(const QString& text) {
    if (text == _waitText) {
        return;
    }
    _waitText = text;
    if (isWaiting()) {
        clear();
    }
    _waitLabel->setText(text);
    _waitLabel->setVisible(isWaiting());
    // _keys holds the backspace key as well, so erasing by click is refused too during a wait.
    for (QPushButton* key : std::as_const(_keys)) {
        key->setEnabled(!isWaiting());
    }
}

// Dot i is filled when i is below the number of digits: with two digits entered, dots 0 and 1 are
// filled and the rest stay transparent.
void PinPad::refreshDots() {
    const int size = DesignScale::instance().r(dotDiameter);
    for (int i = 0; i < _dots.size(); ++i) {
        const bool filled = i < _pin.size();
        _dots.at(i)->setStyleSheet(QStringLiteral("border-radius: %1px; border: 2px solid %2; background: %3;")
                                       .arg(size / 2)
                                       .arg(AppTheme::primary().name(),
                                            filled ? AppTheme::primary().name() : QStringLiteral("transparent")));
    }
}
