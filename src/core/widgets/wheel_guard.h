#pragma once

#include <QObject>

class QApplication;

// A scroll wheel turned over a drop-down or a number box on a page that scrolls scrolls the page
// instead of changing the field, whether or not the field was clicked into; outside such a page only
// a field the user clicked into takes the wheel. The wheel never gives a field the focus. Without
// this, scrolling a long form while the pointer crossed a field picked a different printer or
// currency without anyone noticing, and the next "Save" stored it.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
