#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Lays out every dialog a window opens in that window's direction, title line included: those shown
// inside the window and those shown as windows of their own, which the toolkit would otherwise lay
// out in the application's direction. Made by the window, which it watches for as long as it lives.
class DialogDirection : public QObject {
    Q_OBJECT
public:
    explicit DialogDirection(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
};
