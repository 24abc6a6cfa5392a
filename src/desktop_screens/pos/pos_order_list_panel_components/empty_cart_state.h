#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// What the order panel shows for a cart without lines: a large cart outline above "No items in cart",
// with room above and below. On a panel too short for all of it (a small window, Urdu's taller
// lines) the room and then the outline give way, down to the text alone, so that what follows (the
// payment choices) is still in view.
class EmptyCartState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyCartState(QWidget* parent = nullptr);

    // The outline, the text and the room around them.
    QSize sizeHint() const override;
    // The text alone.
    QSize minimumSizeHint() const override;

    bool showsPicture() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _arrange();

    QVBoxLayout* _lines;
    QLabel* _picture;
    QLabel* _text;
    int _room = 0;
};
