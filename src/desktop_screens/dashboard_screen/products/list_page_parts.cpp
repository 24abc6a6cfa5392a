/*
 * Builds the shared widgets of the list screens and hands them to the caller, keeping no state of
 * its own. A screen typically puts the loading and empty areas into a stacked widget and passes
 * that to the card together with its search field and bottom strip. The card ties its sizes to the
 * design scale through a binding, while the two areas and the pager read the scale once when they
 * are built. The pager and the heading buttons come without a parent, so the caller has to place
 * them in a layout or own them.
 */
#include "desktop_screens/dashboard_screen/products/list_page_parts.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/localization/app_language.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/progress_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The filter may be null and is then left out. The search field, area and footer are used
// unchecked and must exist. Through the layouts the card becomes the parent of all the widgets
// passed in.
QFrame* ListPageParts::card(QWidget* search, QWidget* filter, QStackedWidget* area, QWidget* footer,
                            QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setProperty("role", "card");
    auto* column = new QVBoxLayout(card);
    // Has no parent yet. Adding it to the column below hands over the row and its widgets.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search);
    searchRow->addStretch();
    if (filter != nullptr) {
        searchRow->addWidget(filter);
    }
    column->addLayout(searchRow);
    // The stretch of 1 gives spare height to the area, so the search line stays at the top and the
    // footer at the bottom.
    column->addWidget(area, 1);
    column->addWidget(footer);
    // The pointers are captured by value because the parameters and locals of card() end when it
    // returns.
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(20), scale.h(20), scale.w(20), scale.h(16));
        column->setSpacing(scale.h(14));
        search->setFixedWidth(scale.w(250));
        if (filter != nullptr) {
            filter->setMinimumWidth(scale.w(180));
        }
        area->setMinimumHeight(scale.h(360));
    });
    return card;
}

QWidget* ListPageParts::loadingArea(QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("listLoading"));
    auto* column = new QVBoxLayout(area);
    // Equal stretches above and below keep the ring in the middle of whatever height the area
    // gets.
    column->addStretch();
    column->addWidget(new ProgressRing(AppTheme::primary(), DesignScale::instance().r(36), area), 0,
                      Qt::AlignCenter);
    column->addStretch();
    return area;
}

QWidget* ListPageParts::emptyArea(const QString& icon, const QString& text, QWidget* parent,
                                  QLabel** textLabel) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("listEmpty"));
    auto* column = new QVBoxLayout(area);
    auto* picture = new QLabel(area);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AppIcons::pixmap(icon, AppTheme::borderStrong(), DesignScale::instance().r(56)));
    auto* line = new QLabel(text, area);
    line->setObjectName(QStringLiteral("listEmptyText"));
    line->setProperty("role", "muted");
    line->setAlignment(Qt::AlignCenter);
    column->addStretch();
    column->addWidget(picture);
    column->addWidget(line);
    column->addStretch();
    // The label stays owned by the area, so the pointer handed out is valid only as long as the
    // area lives.
    if (textLabel != nullptr) {
        *textLabel = line;
    }
    return area;
}

QWidget* ListPageParts::pager() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("listPager"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    const int size = DesignScale::instance().r(18);
    // The arrows are plain labels with a picture, not buttons, so they take no focus and send no
    // clicked signal.
    auto* previous = new QLabel(strip);
    previous->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_left"), AppTheme::textMuted(), size));
    auto* page = new QLabel(QStringLiteral("1"), strip);
    page->setAlignment(Qt::AlignCenter);
    // The radius in the style below is half of this side, 14 to 28 before scaling, which turns the
    // square into a filled circle.
    page->setFixedSize(DesignScale::instance().r(28), DesignScale::instance().r(28));
    page->setStyleSheet(
        QStringLiteral("background: %1; color: #FFFFFF; border-radius: %2px; font-weight: 700;")
            .arg(AppTheme::primary().name())
            .arg(DesignScale::instance().r(14)));
    auto* next = new QLabel(strip);
    next->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppTheme::textMuted(), size));
    row->addWidget(previous);
    row->addWidget(page);
    row->addWidget(next);
    return strip;
}

// The text is used as given, so the caller translates it first. syncButton() translates its own.
QPushButton* ListPageParts::addButton(const QString& text, const QString& objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setProperty("variant", "primary");
    button->setIcon(AppIcons::icon(QStringLiteral("plus"), Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* ListPageParts::syncButton(const QString& objectName) {
    auto* button = new QPushButton(Lang::translate(QStringLiteral("Sync")));
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(QStringLiteral("sync"), AppTheme::primary()));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

MessageDialog* ListPageParts::deleteQuestion(QWidget* parent, const QString& title, const QString& question,
                                             const QString& objectName) {
    auto* dialog = new MessageDialog(parent, title, question, 420);
    dialog->setObjectName(objectName);
    // Closing the dialog with either answer frees it, so the caller must not use the pointer after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("cancelDelete"),
                      MessageDialog::Answer::reject, false);
    QPushButton* remove = dialog->addButton(Lang::translate(QStringLiteral("Delete")), QStringLiteral("confirmDelete"),
                                            MessageDialog::Answer::accept, false);
    // Set after addButton() has returned, so that it replaces a variant the dialog may have given
    // the button.
    remove->setProperty("variant", "destructive");
    return dialog;
}
