/*
 * Draws a ring of fixed diameter that lets the mouse through and turns by its own animation.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small turning ring that says "working".
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(const QColor& colour, int diameter, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _colour;
    int _diameter;
    // In degrees, 0 to 360; the animation writes it and paintEvent reads it.
    int _angle = 0;
    QVariantAnimation* _spin;
};
