#pragma once

#include <QListView>

class PosProductCardDelegate;
class ProgressRing;

// The till's grid of product cards: five to a row where the width allows (fewer on a narrow window),
// each card 0.9 times as wide as high (taller when its content needs it). While the products load it shows a
// spinner in the middle; without products, a grey message in the middle.
class PosProductGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int maxColumns = 5;
    static constexpr double cardAspect = 0.9;
    // The narrowest card, with its margins, in design units.
    static constexpr double minimumCardWidth = 120;

    explicit PosProductGrid(QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    // The message shown while there is no product; the empty text while it is not shown.
    void setEmptyMessage(const QString& message);
    QString shownMessage() const;
    int columns() const { return _columns; }

signals:
    // Enter on the focused grid: the current card is chosen by the keyboard. The mouse never gives
    // it, whatever the desktop's setting for opening items on one click.
    void cardChosenByKey(const QModelIndex& index);

protected:
    // Enter on the focused grid chooses the current card only: the key goes no further, so the
    // till's own Enter (the first product of the grid) does not run as well.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _layoutCards();
    void _placeSpinner();

    PosProductCardDelegate* _delegate;
    ProgressRing* _spinner;
    QString _emptyMessage;
    bool _loading = false;
    int _columns = maxColumns;
};
