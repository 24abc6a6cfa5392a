/*
 * Builds a list page in two calls around the screen's own work, with Parts carrying the widgets
 * from one to the other. build makes the heading buttons, the card and a stack holding just the
 * loading view; the screen then creates its table, and finish adds the remaining views and the
 * footer and places the card on the page. showState picks a view by index, so it depends on the
 * order in which those two calls fill the stack.
 */
#include "desktop_screens/dashboard_screen/widgets/list_page_parts.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

// The card and the stack have no parent when this returns; finish gives them their place, so it
// has to follow.
ListPageParts::Parts ListPageParts::build(ManagementPage* page, const Names& names, bool mayAdd) {
    Parts parts;
    parts.importButton = page->addHeadingButton(Lang::translate(QStringLiteral("Import CSV")), names.importButton,
                                                QString(), QStringLiteral("upload"), AppTheme::primary());
    parts.addButton = page->addHeadingButton(Lang::translate(names.addText), names.addButton,
                                             QStringLiteral("primary"), QStringLiteral("add_circle"), Qt::white);
    parts.syncButton =
        page->addHeadingButton(Lang::translate(QStringLiteral("Sync")), names.syncButton,
                               names.filledSync ? QStringLiteral("primary") : QString(), QStringLiteral("sync"),
                               names.filledSync ? QColor(Qt::white) : AppTheme::primary());
    // The buttons are hidden, not left out, so their pointers stay valid for the icon sizing in
    // finish. "Sync" does not depend on mayAdd.
    parts.importButton->setVisible(mayAdd);
    parts.addButton->setVisible(mayAdd);

    parts.card = new QFrame;
    parts.card->setObjectName(names.card);
    parts.card->setProperty("role", "card");
    parts.cardColumn = new QVBoxLayout(parts.card);
    auto* filters = new QHBoxLayout;
    parts.search = new SearchField(Lang::translate(names.searchPlaceholder));
    parts.search->setObjectName(names.search);
    parts.search->setClearButtonEnabled(true);
    parts.filter = new QComboBox;
    parts.filter->setObjectName(names.filter);
    parts.filter->addItems(names.filterEntries);
    filters->addWidget(parts.search);
    filters->addStretch();
    filters->addWidget(parts.filter);
    parts.cardColumn->addLayout(filters);

    parts.area = new QStackedWidget;
    parts.area->setObjectName(names.area);
    auto* loading = new QWidget;
    loading->setObjectName(names.loading);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 36, loading), 0, Qt::AlignCenter);
    // Added first, which makes the loading view index 0 for showState.
    parts.area->addWidget(loading);
    return parts;
}

void ListPageParts::finish(QWidget* screen, ManagementPage* page, Parts& parts, const Names& names,
                           QWidget* emptyState, QTableView* table) {
    // The empty view becomes index 1 and the table index 2, the numbers showState uses; swapping
    // these lines would swap the views.
    parts.area->addWidget(emptyState);
    parts.area->addWidget(table);
    parts.cardColumn->addWidget(parts.area, 1);
    parts.footer = new ListFooter(names.footerPrefix);
    parts.footer->setObjectName(names.footer);
    parts.cardColumn->addWidget(parts.footer);
    page->body()->addWidget(parts.card, 1);

    // Captures a copy of parts, so the caller's struct need not outlive this call. The copy holds
    // pointers, and widgets replaced in the caller's struct later would not be resized here.
    DesignScale::bind(screen, [page, parts, table](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(20));
        parts.cardColumn->setContentsMargins(scale.w(20), scale.h(18), scale.w(20), scale.h(14));
        parts.cardColumn->setSpacing(scale.h(14));
        parts.search->setFixedWidth(scale.w(300));
        parts.filter->setMinimumWidth(scale.w(160));
        parts.area->setMinimumHeight(scale.h(560));
        table->verticalHeader()->setDefaultSectionSize(scale.h(56));
        for (QPushButton* button : {parts.importButton, parts.addButton, parts.syncButton}) {
            button->setIconSize(QSize(scale.r(18), scale.r(18)));
        }
    });
}

void ListPageParts::showState(const Parts& parts, bool loading, bool empty) {
    // Loading outranks empty: a list with no rows yet shows index 0 while it is being read, and
    // index 1 only once loading is false.
    if (loading) {
        parts.area->setCurrentIndex(0);
    } else {
        parts.area->setCurrentIndex(empty ? 1 : 2);
    }
}
