#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// A soft shadow under a card, drawn from a picture made once for the card's size. It stands beside
// the card (same parent, just below it, as large as the card and its blur) and follows its place,
// size and visibility. The card paints itself as usual, so a spinner turning on it repaints only its
// own few pixels; a graphics effect on the card would blur the whole card again at every frame.
class CardShadow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int blurRadius = 18; // pixels, as a drop shadow's blur radius
        QPoint offset{0, 2}; // pixels
        QColor colour{15, 23, 42, 22};
        int cornerRadius = 14; // design units (DesignScale::r), as the card's rounded corners
    };

    // A shadow under the card for as long as the card lives.
    static CardShadow* attach(QWidget* card, const Look& look);

    // The picture of the shadow of a card of that size (the card's rect at blurRadius from its edges).
    static QImage render(const QSize& cardSize, const Look& look, int cornerRadius, qreal pixelRatio);

    // How far the shadow reaches beyond each edge of the card.
    static int reachOf(const Look& look);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CardShadow(QWidget* card, const Look& look);
    void follow();

    QPointer<QWidget> _card;
    Look _look;
    QImage _picture;
    QSize _pictureFor;
};
