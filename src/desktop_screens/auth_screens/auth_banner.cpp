#include "desktop_screens/auth_screens/auth_banner.h"

#include "core/widgets/app_icons.h"

#include <QPainter>

AuthBanner::AuthBanner(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("authBanner"));
    setMinimumSize(200, 200);
}

void AuthBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The banner is drawn for the whole half: it crops itself to cover it.
    painter.drawPixmap(rect(), AppIcons::picture(QStringLiteral("banner"), size()));
}
