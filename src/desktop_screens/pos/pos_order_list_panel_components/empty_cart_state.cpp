/*
 * Stacks a cart icon over a text and fits both to the height the widget is given. The scale
 * callback sets the icon and the wanted room, and both it and each resize run _arrange(), which
 * hides the icon or narrows the room.
 */
#include "desktop_screens/pos/pos_order_list_panel_components/empty_cart_state.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

EmptyCartState::EmptyCartState(QWidget* parent)
    : QWidget(parent)
    , _lines(new QVBoxLayout(this))
    , _picture(new QLabel(this))
    , _text(new QLabel(Lang::translate(QStringLiteral("No items in cart")), this)) {
    setObjectName(QStringLiteral("emptyCartState"));
    _picture->setObjectName(QStringLiteral("emptyCartIcon"));
    _picture->setAlignment(Qt::AlignCenter);
    _text->setObjectName(QStringLiteral("emptyCartText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setAlignment(Qt::AlignCenter);
    _lines->addWidget(_picture);
    _lines->addWidget(_text);
    DesignScale::bind(this, [this](const DesignScale& scale) {
        _picture->setPixmap(AppIcons::pixmap(QStringLiteral("cart"), AppTheme::borderStrong(), scale.r(64)));
        _room = scale.h(24);
        updateGeometry();
        _arrange();
    });
}

// Added up from the labels by hand because a layout leaves out hidden widgets: its own hint would
// shrink once the icon is hidden, and _arrange() needs the full height to know when the icon fits
// again.
QSize EmptyCartState::sizeHint() const {
    const QMargins around = _lines->contentsMargins();
    const QSize text = _text->sizeHint();
    const QSize picture = _picture->sizeHint();
    return {std::max(text.width(), picture.width()) + around.left() + around.right(),
            2 * _room + around.top() + picture.height() + std::max(0, _lines->spacing()) + text.height() +
                around.bottom()};
}

QSize EmptyCartState::minimumSizeHint() const {
    const QMargins around = _lines->contentsMargins();
    return _text->minimumSizeHint() + QSize(around.left() + around.right(), around.top() + around.bottom());
}

// Asks isHidden() because isVisible() would also be false while the parent is not shown.
bool EmptyCartState::showsPicture() const {
    return !_picture->isHidden();
}

void EmptyCartState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _arrange();
}

// Whole when the panel gives it its full height; a little shorter, the room around gives way first,
// then the outline: the text alone, in the middle of what it was given.
void EmptyCartState::_arrange() {
    const int withoutRoom = sizeHint().height() - 2 * _room;
    const bool picture = height() >= withoutRoom;
    _picture->setHidden(!picture);
    // With 100 px of content and a wanted room of 24, a height of 130 leaves 15 above and below,
    // and 148 or more gives the full 24. At 99 the icon is hidden and the room is 0.
    const int room = picture ? std::min(_room, (height() - withoutRoom) / 2) : 0;
    setContentsMargins(0, room, 0, room);
}
