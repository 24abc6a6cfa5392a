#pragma once

#include <QWidget>

// A frosted panel around one child: white at 65 % opacity over what lies behind, a light border and
// a soft shadow, with the given inner spacing in design units around the child.
class GlassContainer : public QWidget {
    Q_OBJECT
public:
    GlassContainer(QWidget* child, double padding, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child;
};
