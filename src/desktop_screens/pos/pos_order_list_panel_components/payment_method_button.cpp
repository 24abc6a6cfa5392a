/*
 * Draws one payment method as a button whose look follows a single flag. The scale callback and
 * setSelected() both lead to _paint(), which writes the icon, the height and the whole style sheet
 * anew. A click changes nothing here: the selection comes from outside through setSelected().
 */
#include "desktop_screens/pos/pos_order_list_panel_components/payment_method_button.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

const QList<PaymentMethodButton::Method>& PaymentMethodButton::methods() {
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<Method> all{
        {"Cash", "cash", QColor(0x00, 0xC8, 0x53)},
        {"Card", "credit_card", QColor(0x00, 0xAC, 0xC1)},
        {"JazzCash", "wallet", QColor(0xFF, 0xB7, 0x4D)},
        {"EasyPaisa", "payments", QColor(0x00, 0xBC, 0xD4)},
    };
    return all;
}

PaymentMethodButton::PaymentMethodButton(const Method& method, QWidget* parent)
    : QPushButton(parent)
    , _method(QString::fromLatin1(method.name))
    , _icon(QString::fromLatin1(method.icon))
    , _colour(method.colour) {
    // The untranslated name goes into the object name, which therefore stays the same in every
    // language.
    setObjectName(QStringLiteral("paymentMethod") + _method);
    setText(Lang::translate(_method));
    setCursor(Qt::PointingHandCursor);
    DesignScale::bind(this, [this](const DesignScale&) { _paint(); });
}

void PaymentMethodButton::setSelected(bool selected) {
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    _paint();
}

void PaymentMethodButton::_paint() {
    const DesignScale& scale = DesignScale::instance();
    const QColor ink = _selected ? _colour : AppTheme::textMuted();
    QColor fill = _colour;
    // About 11% opaque (28 of 255). The style sheet needs HexArgb for it, since the plain name()
    // would drop the alpha.
    fill.setAlpha(28);
    setIcon(AppIcons::icon(_icon, ink));
    setIconSize(QSize(scale.r(18), scale.r(18)));
    // One height whatever the border, so that a row stays in line.
    setFixedHeight(scale.h(42));
    // At a scale of 1, the 38 px minimum and two borders of 2 px make up the fixed 42; with
    // borders of 1 px they come to 40, and the fixed height covers the difference.
    setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; padding: 0 %2px; border-radius: %3px;"
                                 " border: %4px solid %5; background: %6; color: %7; font-weight: %8; }")
                      .arg(scale.h(38))
                      .arg(scale.w(6))
                      .arg(scale.r(10))
                      .arg(_selected ? 2 : 1)
                      .arg(_selected ? _colour.name() : AppTheme::border().name())
                      .arg(_selected ? fill.name(QColor::HexArgb) : AppTheme::surface().name())
                      // The colour itself is light for text: a darker shade of it reads better.
                      .arg(_selected ? _colour.darker(135).name() : AppTheme::textMuted().name())
                      .arg(_selected ? 700 : 500));
}
