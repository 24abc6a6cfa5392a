#pragma once

#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include <QMargins>
#include <QString>
#include <QStringList>

class DesignScale;
class ListFooter;
class ListStack;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QPushButton;
class SearchField;

// The sizes of the list's part of the page, in design units; -1 (or 0 where said) leaves a size as
// the layout or the style has it.
struct ListLook {
    // Inside the card.
    QMargins margins{20, 18, 20, 14};
    // Between the row, the stack and the footer.
    int spacing = 14;
    // The search field's width; 0 lets it take the room of the row up to searchMaxWidth (0: all).
    int searchWidth = 300;
    int searchMaxWidth = 0;
    // The least width of a filter (0 leaves it), and the room between the row's parts.
    int filterWidth = 160;
    int rowSpacing = -1;
    // The least height of the stack (0 leaves it).
    int listHeight = 560;
    // Between the parts of the page's body.
    int bodySpacing = 20;
    // The heading buttons' icons (0 leaves the style's).
    int buttonIcon = 18;
    // The footer's page number: its square and the rounding of its corners.
    int pageSize = 32;
    int pageRadius = 8;
};

// The page of every management list: the management frame with the list's buttons in its heading
// ("Import CSV", add, "Sync" and the screen's own), and under what the screen puts first in the body
// the list itself: a white card (or the bare page) holding a row with the search field at the left
// and the filters at the right, the list's stack of loading, empty and list views, and the footer.
// Everything is spaced with the design's scale.
class ListPage : public ManagementPage {
    Q_OBJECT
public:
    // The catalogue's and the customers' lists: a narrower search, a lower least height, the frame's
    // spacing, the style's icons and a round page number.
    static ListLook compactLook();

    // Fills screen. sideMenuLabel, heading and line as ManagementPage takes them.
    ListPage(const FrameHolders& holders, const QString& sideMenuLabel, const QString& heading,
             const QString& line, QWidget* screen, const ListLook& look = ListLook());

    // The heading's usual buttons, after those added before: "Import CSV" (plain, with the upload
    // icon), the add button (primary, its text translated here) and "Sync" (plain, or primary with
    // filled).
    QPushButton* addImportButton(const QString& name);
    QPushButton* addAddButton(const QString& text, const QString& name,
                              const QString& icon = QStringLiteral("add_circle"));
    QPushButton* addSyncButton(const QString& name, bool filled = false);

    // Puts the list on the page, below what the body holds: in a card named cardName, or straight on
    // the page when cardName is empty. The stack and its loading view take the names given.
    ListStack* addList(const QString& stackName, const QString& loadingName,
                       const QString& cardName = QString());
    // Puts the list straight into column, a part of the page the screen lays out itself.
    ListStack* addList(const QString& stackName, const QString& loadingName, QVBoxLayout* column);
    // The search field at the left of the list's row (its placeholder translated here).
    SearchField* addSearch(const QString& placeholder, const QString& name);
    // A filter at the right end of the list's row, with its entries (English words, shown translated,
    // each kept as its item's data).
    QComboBox* addFilter(const QString& name, const QStringList& entries = QStringList());
    // The footer under the list: the count in its sentence (see ListFooter) and the page strip.
    ListFooter* addFooter(const QString& sentence, const QString& name);
    // A footer of the list's own instead.
    void addFooter(QWidget* footer);

    ListStack* stack() const { return _stack; }
    // The row of the search and the filters, made when first asked for; a search alone fills it.
    QHBoxLayout* listRow();

private:
    QPushButton* sized(QPushButton* button);
    void applyLook(const DesignScale& scale);

    ListLook _look;
    QList<QPushButton*> _buttons;
    QFrame* _card = nullptr;
    QVBoxLayout* _column = nullptr;
    QHBoxLayout* _row = nullptr;
    ListStack* _stack = nullptr;
    SearchField* _search = nullptr;
    QList<QComboBox*> _filters;
};
