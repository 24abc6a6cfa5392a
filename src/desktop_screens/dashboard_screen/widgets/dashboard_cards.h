#pragma once

#include <functional>

#include <QColor>
#include <QPixmap>
#include <QString>

class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class ListTableView;
class RecentOrdersModel;

// The pieces the two dashboards are made of: white cards, coloured figure cards, the icon in a
// tinted circle, badges and the recent transactions card. Every text they show is plain text. Each is
// best made in the widget it will stay in (a widget moved under another once made is styled again,
// with everything in it).
class DashboardCards {
public:
    // Inside the parent: a centred progress ring (page 0) and a vertical scroll area (page 1) whose
    // content buildBody makes in the widget it is given (so that it is not moved, and styled again,
    // once made). When the content is made: now, or (afterFirstFrame) at the next turn of the event
    // loop (AfterFirstFrame), or before, as page 1 first becomes the current one (within
    // setCurrentIndex): for a screen that opens on the ring and touches the content only once it
    // showed it.
    enum class Content { now, afterFirstFrame };
    static QStackedWidget* loadingPages(QWidget* parent, const std::function<QWidget*(QWidget* into)>& buildBody,
                                        Content made = Content::now);
    // A white card with a rounded border; its layout is a column.
    static QFrame* whiteCard(const QString& objectName, QWidget* parent = nullptr);
    // A label showing the text as it is (never as markup).
    static QLabel* plainLabel(const QString& text, const QString& role = QString(),
                              QWidget* parent = nullptr);
    // A card of one colour: the icon, the value in large white type, the label under it. The value's
    // label is named objectName + "Value".
    static QFrame* colouredCard(const QString& objectName, const QColor& colour, const QString& icon,
                                const QString& label, QWidget* parent = nullptr);
    // The icon on a rounded square of a light tint of the colour (a circle when the corners' radius is
    // half the side).
    static QPixmap tintedIcon(const QString& icon, const QColor& colour, int side, double cornerRadius);
    static QPixmap circlePixmap(const QString& icon, const QColor& colour, int diameter) {
        return tintedIcon(icon, colour, diameter, diameter / 2.0);
    }
    static QLabel* iconCircle(const QString& icon, const QColor& colour, int diameter,
                              QWidget* parent = nullptr);
    // A rounded badge: the text in the colour on a light tint of it.
    static QLabel* badge(const QString& text, const QColor& colour, QWidget* parent = nullptr);
    // "Recent Transactions" with its "View All" button (which does nothing), and under it either the
    // text for no orders or the table of the model; which one shows follows the model's rows.
    struct Transactions {
        QFrame* card = nullptr;
        ListTableView* table = nullptr;
        QStackedWidget* pages = nullptr;
    };
    static Transactions transactionsCard(RecentOrdersModel* model, bool translated, bool withAction,
                                         QWidget* parent = nullptr);
    // Shows the table or the empty text after the model changed.
    static void showTransactions(const Transactions& card, const RecentOrdersModel& model);
};
