#include "desktop_screens/dashboard_screen/widgets/list_footer.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ListFooter::ListFooter(const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , _prefix(prefix)
    , _row(new QHBoxLayout(this))
    , _count(new QLabel(this))
    , _previous(new QToolButton(this))
    , _next(new QToolButton(this)) {
    _count->setObjectName(QStringLiteral("listFooterCount"));
    _count->setProperty("role", "muted");
    QToolButton* previous = _previous;
    previous->setObjectName(QStringLiteral("listFooterPrevious"));
    previous->setAutoRaise(true);
    auto* page = new QLabel(QStringLiteral("1"), this);
    page->setObjectName(QStringLiteral("listFooterPage"));
    page->setAlignment(Qt::AlignCenter);
    QToolButton* next = _next;
    next->setObjectName(QStringLiteral("listFooterNext"));
    next->setAutoRaise(true);
    QHBoxLayout* row = _row;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_count);
    row->addStretch();
    row->addWidget(previous);
    row->addWidget(page);
    row->addWidget(next);
    DesignScale::bind(this, [=](const DesignScale& scale) {
        const int icon = scale.r(18);
        previous->setIcon(AppIcons::icon(QStringLiteral("chevron_left"), AppTheme::textMuted()));
        previous->setIconSize(QSize(icon, icon));
        next->setIcon(AppIcons::icon(QStringLiteral("chevron_right"), AppTheme::textMuted()));
        next->setIconSize(QSize(icon, icon));
        page->setFixedSize(scale.r(32), scale.r(32));
        page->setStyleSheet(QStringLiteral("background: %1; color: #FFFFFF; border-radius: %2px; font-weight: 700;")
                                .arg(AppTheme::primary().name())
                                .arg(scale.r(8)));
        row->setSpacing(scale.w(6));
    });
    setCount(0);
}

void ListFooter::setCount(qsizetype count) {
    _count->setText(_prefix + QString::number(count));
}

QString ListFooter::text() const {
    return _count->text();
}

void ListFooter::setCountShown(bool shown) {
    _count->setVisible(shown);
}

void ListFooter::setArrowsEnabled(bool enabled) {
    _previous->setEnabled(enabled);
    _next->setEnabled(enabled);
}

void ListFooter::addLeading(QWidget* part) {
    _row->insertWidget(1 + _leading++, part);
}

void ListFooter::addBeforePages(QWidget* part) {
    _row->insertWidget(_row->indexOf(_previous), part);
}
