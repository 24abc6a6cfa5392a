/*
 * Builds a centred column of lock, title and reason between two stretches, with sizes taken from
 * the design scale. Controls added later go in just before the closing stretch, so the column's
 * last item must remain that stretch.
 */
#include "desktop_screens/dashboard_screen/widgets/access_denied_view.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QLabel>
#include <QVBoxLayout>

AccessDeniedView::AccessDeniedView(const QString& reason, QWidget* parent)
    : QWidget(parent)
    , _column(new QVBoxLayout(this)) {
    const DesignScale& scale = DesignScale::instance();
    _column->setSpacing(scale.h(12));
    auto* lock = new QLabel(this);
    lock->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppTheme::danger(), scale.r(64)));
    lock->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(Lang::translate(QStringLiteral("Access Denied")), this);
    title->setObjectName(QStringLiteral("accessDeniedTitle"));
    title->setProperty("role", "heading");
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(reason, this);
    text->setProperty("role", "muted");
    text->setAlignment(Qt::AlignCenter);
    _column->addStretch();
    _column->addWidget(lock);
    _column->addWidget(title);
    _column->addWidget(text);
    _column->addStretch(2);
}

void AccessDeniedView::addAction(QWidget* action) {
    // The column starts with five items, so the first control goes in at index 4, right after the
    // reason, and a second at index 5, below the first. The layout also makes the control a child
    // of this view.
    _column->insertWidget(_column->count() - 1, action, 0, Qt::AlignHCenter);
}
