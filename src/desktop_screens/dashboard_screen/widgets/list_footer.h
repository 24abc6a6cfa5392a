#pragma once

#include <QString>
#include <QWidget>

class DesignScale;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The footer of a management list: at the left the count of every row the list holds ("Total
// Suppliers: 12", whatever the search), at the right a page strip of two arrows around the page
// number "1". The list is not paged, so the strip never changes and its arrows do nothing.
class ListFooter : public QWidget {
    Q_OBJECT
public:
    // sentence: the English text of the count, "%1" standing for the number ("Total Suppliers: %1"),
    // shown in the window's language; none shows the number alone.
    explicit ListFooter(const QString& sentence, QWidget* parent = nullptr);

    void setCount(qsizetype count);
    QString text() const;
    // A list that shows no count of its rows.
    void setCountShown(bool shown);
    // The arrows are shown disabled where they lead nowhere.
    void setArrowsEnabled(bool enabled);
    // The page number's square and the rounding of its corners, in design units (a circle when the
    // radius is half the size).
    void setPageShape(int size, int radius);
    // A list's own parts of the footer: after the count (after those added before), or in the middle
    // of the room between those and the page strip.
    void addLeading(QWidget* part);
    void addInMiddle(QWidget* part);

private:
    void applyScale(const DesignScale& scale);

    QString _sentence;
    QHBoxLayout* _row;
    int _leading = 0;
    QLabel* _count;
    QToolButton* _previous;
    QLabel* _page;
    QToolButton* _next;
    int _pageSize = 32;
    int _pageRadius = 8;
};
