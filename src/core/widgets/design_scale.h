#pragma once

#include <QObject>
#include <QSize>
#include <QWidget>
#include <functional>

// Screens give every size in design units of a 1440 by 1024 canvas. The scale turns them into window
// pixels: widths by the window's width / 1440, heights by its height / 1024 (counting at least 700),
// radii by the smaller of the two, text by the width factor. It follows the main window's size.
class DesignScale : public QObject {
    Q_OBJECT
public:
    static constexpr double designWidth = 1440.0;
    static constexpr double designHeight = 1024.0;

    static DesignScale& instance();

    void setWindowSize(const QSize& size);

    double widthFactor() const { return _widthFactor; }
    double heightFactor() const { return _heightFactor; }

    // Design units to pixels, never below one pixel for a positive size.
    int w(double units) const;
    int h(double units) const;
    int r(double units) const;
    int font(double units) const;

    // Runs apply now and every time the scale changes, for as long as the widget lives.
    static void bind(QWidget* widget, const std::function<void(const DesignScale&)>& apply);

signals:
    void changed();

private:
    DesignScale() = default;
    static int scaled(double units, double factor);

    double _widthFactor = 1.0;
    double _heightFactor = 1.0;
};
