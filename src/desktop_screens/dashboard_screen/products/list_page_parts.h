#pragma once

#include <QString>

class MessageDialog;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The pieces the catalogue's list screens are built of: the white card with its search line, the
// loading and empty areas shown instead of the table, and the strips under it.
class ListPageParts {
public:
    // The card: the search field (and the filter at the other end), the area, the strip under it.
    static QFrame* card(QWidget* search, QWidget* filter, QStackedWidget* area, QWidget* footer,
                        QWidget* parent);
    // A turning ring in the middle.
    static QWidget* loadingArea(QWidget* parent);
    // An icon over a line of text; textLabel, when given, receives the label to change it later.
    static QWidget* emptyArea(const QString& icon, const QString& text, QWidget* parent,
                              QLabel** textLabel = nullptr);
    // A previous arrow, the page number "1" and a next arrow; nothing reacts to a click.
    static QWidget* pager();

    // The heading's buttons: the primary one that adds (with a plus), and Sync.
    static QPushButton* addButton(const QString& text, const QString& objectName);
    static QPushButton* syncButton(const QString& objectName);
    // Asks before a row is deleted: Cancel, and Delete in red. It deletes itself when closed; the
    // caller connects accepted() and opens it. The texts arrive translated.
    static MessageDialog* deleteQuestion(QWidget* parent, const QString& title, const QString& question,
                                         const QString& objectName);
};
