#pragma once

#include <QString>
#include <QStringList>

class ListFooter;
class ManagementPage;
class QComboBox;
class QFrame;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class QWidget;
class SearchField;

// What the list pages of the management screens (purchases, suppliers) build alike: the heading's
// "Import CSV", add and "Sync" buttons, and a card of a search field and a filter over a stack of the
// loading, empty and table views, above the list's footer; spaced with the design's scale.
namespace ListPageParts {

// The object names of the parts, and their texts in English (translated when shown, but the filter's
// entries and the footer's prefix, which are shown as given).
struct Names {
    QString importButton;
    QString addButton;
    QString addText;
    QString syncButton;
    // A filled "Sync" button with a white icon; otherwise a plain one with the primary colour's icon.
    bool filledSync = false;
    QString card;
    QString search;
    QString searchPlaceholder;
    QString filter;
    QStringList filterEntries;
    QString area;
    QString loading;
    QString footer;
    QString footerPrefix;
};

struct Parts {
    QPushButton* importButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* syncButton = nullptr;
    SearchField* search = nullptr;
    QComboBox* filter = nullptr;
    QStackedWidget* area = nullptr;
    ListFooter* footer = nullptr;
    QFrame* card = nullptr;
    QVBoxLayout* cardColumn = nullptr;
};

// Puts the buttons in the page's heading (import and add shown only with mayAdd) and builds the card
// down to the loading view; the table is made next, then finish.
Parts build(ManagementPage* page, const Names& names, bool mayAdd);

// Stacks the empty view and the table under the loading view, adds the footer and puts the card on
// the page, scaled for the screen.
void finish(QWidget* screen, ManagementPage* page, Parts& parts, const Names& names, QWidget* emptyState,
            QTableView* table);

// Shows the loading view, the empty view or the table.
void showState(const Parts& parts, bool loading, bool empty);

} // namespace ListPageParts
