#pragma once

#include <QStackedWidget>
#include <QString>

class QLabel;

// The place of a list on its page: a turning ring while the list is read, the list's empty view when
// nothing is to be shown, and otherwise the list itself (pages 0, 1 and 2, in that order); a screen
// may add pages of its own after them (an error with Retry).
class ListStack : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { loadingPage = 0, emptyPage = 1, listPage = 2 };

    // loadingName: the object name of the loading view.
    explicit ListStack(const QString& loadingName = QString(), QWidget* parent = nullptr);

    // The two views; each is set once, the empty view first.
    void setEmptyView(QWidget* empty);
    void setListView(QWidget* list);

    // Shows the loading view, the empty view or the list.
    void showState(bool loading, bool empty);

    // The usual empty view, named name: an icon over a line of text and, when given, a hint under
    // it; textLabel, when given, receives the line to change it later.
    static QWidget* emptyState(const QString& name, const QString& icon, const QString& text,
                               const QString& hint = QString(), QLabel** textLabel = nullptr);
};
