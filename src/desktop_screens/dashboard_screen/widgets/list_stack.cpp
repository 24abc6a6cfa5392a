/*
 * Builds a stack of alternative views for one list and switches between them by page index. The
 * constructor puts the loading view in first, so a new stack shows the turning ring until
 * showState picks another page. The owner hands in the empty view and the list afterwards, and
 * emptyState can build the former.
 */
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

ListStack::ListStack(const QString& loadingName, QWidget* parent)
    : QStackedWidget(parent) {
    auto* loading = new QWidget(this);
    loading->setObjectName(loadingName);
    auto* column = new QVBoxLayout(loading);
    column->addStretch();
    column->addWidget(new ProgressRing(AppTheme::primary(), DesignScale::instance().r(36), loading), 0,
                      Qt::AlignCenter);
    column->addStretch();
    addWidget(loading);
}

// insertWidget shifts the views from that index on instead of replacing them, so a second call
// would push the earlier empty view to index 2, where showState looks for the list.
void ListStack::setEmptyView(QWidget* empty) {
    insertWidget(emptyPage, empty);
}

void ListStack::setListView(QWidget* list) {
    insertWidget(listPage, list);
}

// Loading wins over empty: with both true the ring is shown.
void ListStack::showState(bool loading, bool empty) {
    if (loading) {
        setCurrentIndex(loadingPage);
    } else {
        setCurrentIndex(empty ? emptyPage : listPage);
    }
}

QWidget* ListStack::emptyState(const QString& name, const QString& icon, const QString& text,
                               const QString& hint, QLabel** textLabel) {
    // Has no parent yet, so it belongs to the caller until it is put into a stack or layout.
    auto* empty = new QWidget;
    empty->setObjectName(name);
    auto* column = new QVBoxLayout(empty);
    auto* picture = new QLabel(empty);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AppIcons::pixmap(icon, AppTheme::textMuted(), DesignScale::instance().r(56)));
    auto* line = new QLabel(text, empty);
    line->setObjectName(name + QStringLiteral("Text"));
    line->setProperty("role", "muted");
    line->setAlignment(Qt::AlignCenter);
    column->addStretch();
    column->addWidget(picture);
    column->addWidget(line);
    if (!hint.isEmpty()) {
        auto* under = new QLabel(hint, empty);
        under->setProperty("role", "muted");
        under->setAlignment(Qt::AlignCenter);
        column->addWidget(under);
    }
    column->addStretch();
    if (textLabel != nullptr) {
        *textLabel = line;
    }
    return empty;
}
