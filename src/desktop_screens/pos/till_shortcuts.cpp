/*
 * Builds the handlers behind the till's shortcut keys, as a table of small functions that hold
 * nothing of the till itself. A handler asks its gate when its key is pressed, and the gate gives
 * the sale's holder, the order panel or the header, or null when the key must do nothing. Since
 * nothing is looked up earlier, one table goes on working while pages and dialogs come and go.
 * Enter has its own gate, as it may also act under a dialog.
 */
#include "desktop_screens/pos/till_shortcuts.h"

#include "core/shell/app_routes.h"
#include "core/shell/pos_shortcut_targets.h"
#include "core/shell/shortcut_context_manager.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/in_window_dialog.h"
#include "providers/pos_provider.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>

namespace {

// The dialogs shown over the till (modal or not): windows of their own, or inside a window.
QList<QWidget*> dialogsOverTill() {
    QList<QWidget*> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A hidden window is skipped together with the dialogs inside it; a dialog closed but not
        // yet deleted would otherwise keep the till's keys blocked.
        if (!window->isVisible()) {
            continue;
        }
        if (qobject_cast<QDialog*>(window) != nullptr) {
            dialogs.append(window);
        }
        for (QDialog* inside : InWindowDialog::dialogsIn(window)) {
            dialogs.append(inside);
        }
    }
    return dialogs;
}

// Whether an object is one of the widgets or lies inside one.
bool isWithinAny(const QObject* object, const QList<QWidget*>& widgets) {
    // The walk starts at the object itself, so a dialog that is its own handler's owner counts. A
    // null object gives false.
    for (; object != nullptr; object = object->parent()) {
        if (object->isWidgetType() && widgets.contains(static_cast<const QWidget*>(object))) {
            return true;
        }
    }
    return false;
}

} // namespace

ShortcutCallbacks TillShortcuts::callbacks(HolderGetter posProvider, ShownTest tillShown) {
    // While a dialog is over the till its keys belong to the dialog: none of them reaches the cart
    // or opens another dialog over it.
    const auto shown = [tillShown] {
        // An empty test is checked before it is called, since calling an empty std::function
        // throws; without a test the till counts as not shown.
        return tillShown && tillShown() && dialogsOverTill().isEmpty();
    };
    // The till holder, only while the till is shown.
    const auto till = [shown, posProvider]() -> PosProvider* {
        return shown() && posProvider ? posProvider() : nullptr;
    };
    const auto orderList = [shown]() -> PosOrderListTarget* {
        return shown() ? PosShortcutTargets::orderList() : nullptr;
    };
    const auto header = [shown]() -> PosHeaderTarget* {
        return shown() ? PosShortcutTargets::header() : nullptr;
    };

    const auto clearCart = [till] {
        if (PosProvider* pos = till()) {
            pos->clearCart();
        }
    };
    const auto removeLast = [till] {
        PosProvider* pos = till();
        // An empty cart must stop here, or the index would be -1. With three lines the one removed
        // is index 2.
        if (pos && pos->itemCount() > 0) {
            pos->removeItem(pos->itemCount() - 1);
        }
    };
    // The outer function runs now, once for each service key, and returns the handler that keeps
    // its mode until the key is pressed.
    const auto service = [orderList](ServiceMode mode) {
        return [orderList, mode] {
            if (PosOrderListTarget* panel = orderList()) {
                panel->openServiceDialogWithMode(mode);
            }
        };
    };

    ShortcutCallbacks callbacks;
    callbacks.clearCart = clearCart;
    callbacks.newSale = clearCart;
    callbacks.removeLastItem = removeLast;
    callbacks.deleteItem = removeLast;
    // The shown gate can't serve here: it is false under any dialog, and Enter would never reach
    // the dialog's own handler.
    callbacks.confirm = [tillShown] {
        if (!tillShown || !tillShown()) {
            return;
        }
        // Under a dialog, Enter runs only a handler that the dialog itself registered.
        const QList<QWidget*> dialogs = dialogsOverTill();
        if (dialogs.isEmpty() || isWithinAny(ShortcutContextManager::enterHandlerOwner(), dialogs)) {
            ShortcutContextManager::triggerEnter();
        }
    };
    callbacks.selectCustomer = [orderList] {
        if (PosOrderListTarget* panel = orderList()) {
            panel->showCustomerSelectionDialog();
        } else {
            // Logged also when the till is not the page shown or a dialog is over it, as the gate
            // gives null then too.
            qDebug().noquote() << "POS screen not mounted";
        }
    };
    callbacks.search = [shown] {
        PosScreenTarget* screen = shown() ? PosShortcutTargets::screen() : nullptr;
        if (screen) {
            screen->focusSearch();
        }
    };
    callbacks.checkout = [orderList] {
        if (PosOrderListTarget* panel = orderList()) {
            panel->placeOrder();
        }
    };
    callbacks.openCalculator = [header] {
        if (PosHeaderTarget* bar = header()) {
            bar->openCalculatorShortcut();
        }
    };
    callbacks.startShift = [header] {
        if (PosHeaderTarget* bar = header()) {
            bar->openShiftDialogShortcut();
        }
    };
    callbacks.easyLoad = service(ServiceMode::easyLoad);
    callbacks.packageLoad = service(ServiceMode::packageLoad);
    callbacks.digitalCashIn = service(ServiceMode::digitalCashIn);
    callbacks.digitalCashOut = service(ServiceMode::digitalCashOut);
    callbacks.bagService = service(ServiceMode::bag);
    callbacks.deliveryService = service(ServiceMode::delivery);
    callbacks.installationService = service(ServiceMode::installation);
    callbacks.repairService = service(ServiceMode::repair);
    return callbacks;
}

// A widget inside a hidden parent is not visible either, so the till being the current route is
// not enough.
bool TillShortcuts::shownIn(const AppNavigator* pages) {
    return pages != nullptr && pages->isVisible() && pages->currentRouteName() == AppRoutes::pos;
}
