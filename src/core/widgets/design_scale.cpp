/*
 * Turns design units into pixels with two factors held by one shared object. setWindowSize updates
 * them and emits changed, which reruns the functions registered through bind.
 */
#include "core/widgets/design_scale.h"

#include <algorithm>
#include <cmath>

DesignScale& DesignScale::instance() {
    static DesignScale scale;
    return scale;
}

void DesignScale::setWindowSize(const QSize& size) {
    if (size.width() <= 0 || size.height() <= 0) {
        return;
    }
    const double widthFactor = size.width() / designWidth;
    const double heightFactor = std::max(size.height(), 700) / designHeight;
    // Changes under 0.005, about 7 pixels of width, are skipped to spare a new layout. The
    // comparison is with the stored factors, so small steps add up until they count.
    if (std::abs(widthFactor - _widthFactor) < 0.005 && std::abs(heightFactor - _heightFactor) < 0.005) {
        return;
    }
    _widthFactor = widthFactor;
    _heightFactor = heightFactor;
    emit changed();
}

int DesignScale::scaled(double units, double factor) {
    if (units <= 0) {
        return 0;
    }
    // One unit at a factor of 0.4 rounds to 0 and is raised to 1, so thin lines stay visible.
    return std::max(1, static_cast<int>(std::lround(units * factor)));
}

int DesignScale::w(double units) const {
    return scaled(units, _widthFactor);
}

int DesignScale::h(double units) const {
    return scaled(units, _heightFactor);
}

int DesignScale::r(double units) const {
    return scaled(units, std::min(_widthFactor, _heightFactor));
}

int DesignScale::font(double units) const {
    // Text never shrinks below three quarters of its design size on a small window.
    return std::max(static_cast<int>(std::lround(units * 0.75)), scaled(units, _widthFactor));
}

void DesignScale::bind(QWidget* widget, const std::function<void(const DesignScale&)>& apply) {
    apply(instance());
    // The widget is the connection's context, so its destruction ends the calls.
    QObject::connect(&instance(), &DesignScale::changed, widget, [apply] { apply(instance()); });
}
