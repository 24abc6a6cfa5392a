#pragma once

#include "core/shell/service_mode.h"

#include <QObject>
#include <QPointer>

class PosOrderListTarget;

// The till's parts that the shortcut keys reach while they are shown. The till screen and its
// header implement these and register themselves below while they exist; the order panel is reached
// through its screen.
class PosScreenTarget {
public:
    virtual ~PosScreenTarget() = default;
    // Focus the product search field and select its whole text.
    virtual void focusSearch() = 0;
    // The screen's order panel, made at once when the screen has not made it yet: a key typed ahead
    // into a till that is still opening finds it all the same.
    virtual PosOrderListTarget* orderPanel() = 0;
};

class PosOrderListTarget {
public:
    virtual ~PosOrderListTarget() = default;
    // Start checkout exactly as the payment button does; not waited for.
    virtual void placeOrder() = 0;
    virtual void showCustomerSelectionDialog() = 0;
    virtual void openServiceDialogWithMode(ServiceMode mode) = 0;
};

class PosHeaderTarget {
public:
    virtual ~PosHeaderTarget() = default;
    virtual void openCalculatorShortcut() = 0;
    virtual void openShiftDialogShortcut() = 0;
};

// Where the shortcuts find the till's parts: one slot each, held while its widget lives. A part
// registers with the QObject that owns it (usually itself); the slot empties when that object is
// destroyed or when it detaches.
class PosShortcutTargets {
public:
    static void attachScreen(QObject* owner, PosScreenTarget* target);
    static void detachScreen(QObject* owner);
    static PosScreenTarget* screen();

    // The order panel of the till screen attached now; none without one.
    static PosOrderListTarget* orderList();

    static void attachHeader(QObject* owner, PosHeaderTarget* target);
    static void detachHeader(QObject* owner);
    static PosHeaderTarget* header();

    template <typename Target> struct Slot {
        QPointer<QObject> owner;
        Target* target = nullptr;

        void attach(QObject* newOwner, Target* newTarget) {
            owner = newOwner;
            target = newOwner ? newTarget : nullptr;
        }
        void detach(QObject* oldOwner) {
            if (owner == oldOwner) {
                attach(nullptr, nullptr);
            }
        }
        Target* current() const { return owner ? target : nullptr; }
    };

private:
    static Slot<PosScreenTarget> _screen;
    static Slot<PosHeaderTarget> _header;
};
