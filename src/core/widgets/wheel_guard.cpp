#include "core/widgets/wheel_guard.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {
QWidget* wheelField(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))) {
        return widget;
    }
    return nullptr;
}

// The page the field scrolls with: a scroll area around it that is not a list or table (whose cell
// editors take the wheel as any field outside a page does).
QAbstractScrollArea* scrollingPageOf(QWidget* field) {
    for (QWidget* around = field->parentWidget(); around; around = around->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(around);
        if (area && !qobject_cast<QAbstractItemView*>(area)) {
            return area;
        }
    }
    return nullptr;
}
} // namespace

void WheelGuard::install(QApplication& app) {
    app.installEventFilter(new WheelGuard(&app));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        // The wheel must not give a field the focus: the toolkit gives it before any filter sees the
        // turn, and a focused field would take that turn and the next.
        if (QWidget* field = wheelField(watched); field && field->focusPolicy() == Qt::WheelFocus) {
            field->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    QWidget* field = wheelField(watched);
    if (!field) {
        return false;
    }
    if (QAbstractScrollArea* page = scrollingPageOf(field)) {
        // On a page that scrolls, the wheel scrolls the page, also while the pointer crosses a field
        // that was clicked into earlier: its value changes by click or key only.
        QCoreApplication::sendEvent(page->viewport(), event);
        return true;
    }
    // Outside a scrolling page, a field the user clicked into takes the wheel; any other ignores it.
    return !field->hasFocus();
}
