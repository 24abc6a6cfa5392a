#pragma once

#include <QPushButton>

class ProgressRing;
class QLabel;

// A button of the order panel: an icon and a text at its left, a small key badge at its right (none
// for an empty badge text). While busy it cannot be pressed and shows a turning ring in place of its
// icon, the busy text and no badge.
class PanelActionButton : public QPushButton {
    Q_OBJECT
public:
    PanelActionButton(const QString& text, const QString& badge, QWidget* parent = nullptr);

    QLabel* badge() const { return _badge; }
    ProgressRing* ring() const { return _ring; }
    bool isBusy() const { return _busy; }
    // The enabled state while not busy.
    void setReady(bool ready);
    void setBusy(bool busy, const QString& busyText = QString());
    // Where the style draws the icon, from the button's left edge (its left padding and border).
    void setIconLeft(int pixels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QLabel* _badge;
    ProgressRing* _ring;
    QString _text;
    QIcon _icon;
    bool _busy = false;
    bool _ready = true;
    int _iconLeft = 0;
};
