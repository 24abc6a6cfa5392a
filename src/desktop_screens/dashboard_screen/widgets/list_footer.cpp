/*
 * Builds a single row of count label, stretch and page strip, into which a screen can insert its
 * own widgets. Sizes are held in design units and turned into pixels in applyScale, which runs
 * from the DesignScale binding and from setPageShape. Inserted parts are placed by row position,
 * so the count must stay first and the previous arrow must stay the start of the strip.
 */
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ListFooter::ListFooter(const QString& sentence, QWidget* parent)
    : QWidget(parent)
    , _sentence(sentence)
    , _row(new QHBoxLayout(this))
    , _count(new QLabel(this))
    , _previous(new QToolButton(this))
    , _page(new QLabel(QStringLiteral("1"), this))
    , _next(new QToolButton(this)) {
    _count->setObjectName(QStringLiteral("listFooterCount"));
    _count->setProperty("role", "muted");
    _previous->setObjectName(QStringLiteral("listFooterPrevious"));
    _previous->setAutoRaise(true);
    _page->setObjectName(QStringLiteral("listFooterPage"));
    _page->setAlignment(Qt::AlignCenter);
    _next->setObjectName(QStringLiteral("listFooterNext"));
    _next->setAutoRaise(true);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->addWidget(_count);
    _row->addStretch();
    _row->addWidget(_previous);
    _row->addWidget(_page);
    _row->addWidget(_next);
    DesignScale::bind(this, [this](const DesignScale& scale) { applyScale(scale); });
    setCount(0);
}

void ListFooter::applyScale(const DesignScale& scale) {
    const int icon = scale.r(18);
    _previous->setIcon(AppIcons::icon(QStringLiteral("chevron_left"), AppTheme::textMuted()));
    _previous->setIconSize(QSize(icon, icon));
    _next->setIcon(AppIcons::icon(QStringLiteral("chevron_right"), AppTheme::textMuted()));
    _next->setIconSize(QSize(icon, icon));
    _page->setFixedSize(scale.r(_pageSize), scale.r(_pageSize));
    _page->setStyleSheet(
        QStringLiteral("background: %1; color: #FFFFFF; border-radius: %2px; font-weight: 700;")
            .arg(AppTheme::primary().name())
            .arg(scale.r(_pageRadius)));
    _row->setSpacing(scale.w(6));
}

// Stores design units, not pixels, so a later change of scale still starts from the right size; 28
// and 14 give a circle.
void ListFooter::setPageShape(int size, int radius) {
    _pageSize = size;
    _pageRadius = radius;
    applyScale(DesignScale::instance());
}

void ListFooter::setCount(qsizetype count) {
    const QString number = QString::number(count);
    // The sentence is translated with its "%1" still in place, as the number would otherwise be
    // part of the looked-up text.
    _count->setText(_sentence.isEmpty() ? number : Lang::translate(_sentence).arg(number));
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
    // Index 0 is the count, so the first part goes to 1 and the next to 2, which keeps them in the
    // order of the calls.
    _row->insertWidget(1 + _leading++, part);
}

void ListFooter::addInMiddle(QWidget* part) {
    // The part goes just before the arrow with a second stretch behind it: count, stretch, part,
    // stretch, arrow. The stretches on both sides are what centre it in the free room.
    const int pages = _row->indexOf(_previous);
    _row->insertWidget(pages, part);
    _row->insertStretch(pages + 1);
}
