/*
 * Assembles a list page piece by piece: heading buttons, then the stack in a card or a bare
 * column, then the row of search and filters, then the footer. addList has to come before
 * addSearch, addFilter, listRow and addFooter, because it sets the column they insert into. Sizes
 * are set in applyLook, which runs again as pieces are added and when the DesignScale binding
 * calls it, and which passes over pieces that are still null.
 */
#include "desktop_screens/dashboard_screen/widgets/list_page.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The body spacing of -1 and the icon size of 0 switch those steps of applyLook off; fields not
// set here keep the defaults of ListLook.
ListLook ListPage::compactLook() {
    ListLook look;
    look.margins = QMargins(20, 20, 20, 16);
    look.searchWidth = 250;
    look.filterWidth = 180;
    look.listHeight = 360;
    look.bodySpacing = -1;
    look.buttonIcon = 0;
    look.pageSize = 28;
    look.pageRadius = 14;
    return look;
}

ListPage::ListPage(const FrameHolders& holders, const QString& sideMenuLabel, const QString& heading,
                   const QString& line, QWidget* screen, const ListLook& look)
    : ManagementPage(holders, sideMenuLabel, heading, line, screen)
    , _look(look) {
    // The page fills the screen through this layout, so the screen must not have a layout of its
    // own yet.
    auto* fill = new QVBoxLayout(screen);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(this);
    DesignScale::bind(this, [this](const DesignScale& scale) { applyLook(scale); });
}

// Sets absolute sizes computed from the look, never from the current ones, so running it
// repeatedly gives the same result.
void ListPage::applyLook(const DesignScale& scale) {
    if (_look.bodySpacing >= 0) {
        body()->setSpacing(scale.h(_look.bodySpacing));
    }
    for (QPushButton* button : std::as_const(_buttons)) {
        button->setIconSize(QSize(scale.r(_look.buttonIcon), scale.r(_look.buttonIcon)));
    }
    // Margins are set for a card only: a bare column keeps the zero margins from addList, and a
    // column handed in by the screen keeps its own.
    if (_card != nullptr) {
        _column->setContentsMargins(scale.w(_look.margins.left()), scale.h(_look.margins.top()),
                                    scale.w(_look.margins.right()), scale.h(_look.margins.bottom()));
    }
    // A column that is set implies a stack that is set, since addList assigns both before it calls
    // this method; the stack is therefore used without its own check.
    if (_column != nullptr) {
        if (_look.spacing >= 0) {
            _column->setSpacing(scale.h(_look.spacing));
        }
        if (_look.listHeight > 0) {
            _stack->setMinimumHeight(scale.h(_look.listHeight));
        }
    }
    if (_row != nullptr && _look.rowSpacing >= 0) {
        _row->setSpacing(scale.w(_look.rowSpacing));
    }
    if (_search != nullptr) {
        // A fixed width wins over a maximum one; with both at 0 the field is left to the layout.
        if (_look.searchWidth > 0) {
            _search->setFixedWidth(scale.w(_look.searchWidth));
        } else if (_look.searchMaxWidth > 0) {
            _search->setMaximumWidth(scale.w(_look.searchMaxWidth));
        }
    }
    if (_look.filterWidth > 0) {
        for (QComboBox* filter : std::as_const(_filters)) {
            filter->setMinimumWidth(scale.w(_look.filterWidth));
        }
    }
}

QPushButton* ListPage::sized(QPushButton* button) {
    // With an icon size of 0 the button stays out of the list, so applyLook cannot shrink its icon
    // to nothing.
    if (_look.buttonIcon > 0) {
        _buttons.append(button);
        applyLook(DesignScale::instance());
    }
    return button;
}

QPushButton* ListPage::addImportButton(const QString& name) {
    return sized(addHeadingButton(Lang::translate(QStringLiteral("Import CSV")), name, QString(),
                                  QStringLiteral("upload"), AppTheme::primary()));
}

QPushButton* ListPage::addAddButton(const QString& text, const QString& name, const QString& icon) {
    return sized(addHeadingButton(Lang::translate(text), name, QStringLiteral("primary"), icon, Qt::white));
}

QPushButton* ListPage::addSyncButton(const QString& name, bool filled) {
    return sized(addHeadingButton(Lang::translate(QStringLiteral("Sync")), name,
                                  filled ? QStringLiteral("primary") : QString(), QStringLiteral("sync"),
                                  filled ? QColor(Qt::white) : AppTheme::primary()));
}

ListStack* ListPage::addList(const QString& stackName, const QString& loadingName, const QString& cardName) {
    if (cardName.isEmpty()) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        body()->addLayout(column, 1);
        return addList(stackName, loadingName, column);
    }
    // The card is stored before the inner addList runs, because the applyLook call in there gives
    // the column its margins only when it finds a card.
    _card = new QFrame;
    _card->setObjectName(cardName);
    _card->setProperty("role", "card");
    ListStack* stack = addList(stackName, loadingName, new QVBoxLayout(_card));
    body()->addWidget(_card, 1);
    return stack;
}

ListStack* ListPage::addList(const QString& stackName, const QString& loadingName, QVBoxLayout* column) {
    _column = column;
    _stack = new ListStack(loadingName);
    _stack->setObjectName(stackName);
    // The stretch of 1 hands spare height to the stack, so the footer added later keeps its
    // natural height.
    _column->addWidget(_stack, 1);
    applyLook(DesignScale::instance());
    return _stack;
}

QHBoxLayout* ListPage::listRow() {
    if (_row == nullptr) {
        _row = new QHBoxLayout;
        // Inserted at 0 because the stack is already in the column, and the row belongs above it.
        _column->insertLayout(0, _row);
    }
    return _row;
}

SearchField* ListPage::addSearch(const QString& placeholder, const QString& name) {
    _search = new SearchField(Lang::translate(placeholder));
    _search->setObjectName(name);
    _search->setClearButtonEnabled(true);
    // Index 0 keeps the search at the left even when filters were added first. Without a fixed
    // width it gets a stretch of 2 against the 1 that addFilter puts in the row.
    listRow()->insertWidget(0, _search, _look.searchWidth > 0 ? 0 : 2);
    applyLook(DesignScale::instance());
    return _search;
}

QComboBox* ListPage::addFilter(const QString& name, const QStringList& entries) {
    auto* filter = new QComboBox;
    filter->setObjectName(name);
    // The fixed choices show in the window's language; each keeps its English word as its data.
    for (const QString& entry : entries) {
        filter->addItem(Lang::translate(entry), entry);
    }
    // Only the first filter brings a stretch, so two filters end up side by side at the right:
    // search, stretch, first, second.
    if (_filters.isEmpty()) {
        listRow()->addStretch(1);
    }
    listRow()->addWidget(filter);
    _filters.append(filter);
    applyLook(DesignScale::instance());
    return filter;
}

ListFooter* ListPage::addFooter(const QString& sentence, const QString& name) {
    auto* footer = new ListFooter(sentence);
    footer->setObjectName(name);
    footer->setPageShape(_look.pageSize, _look.pageRadius);
    addFooter(footer);
    return footer;
}

void ListPage::addFooter(QWidget* footer) {
    // Appends at the end of the column, which is below the stack because addList has already put
    // that in.
    _column->addWidget(footer);
}
