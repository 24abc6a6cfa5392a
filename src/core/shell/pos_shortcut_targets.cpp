/*
 * Keeps the shared slots through which shortcuts reach the till screen and its header.
 */
#include "core/shell/pos_shortcut_targets.h"

PosShortcutTargets::Slot<PosScreenTarget> PosShortcutTargets::_screen;
PosShortcutTargets::Slot<PosHeaderTarget> PosShortcutTargets::_header;

void PosShortcutTargets::attachScreen(QObject* owner, PosScreenTarget* target) {
    _screen.attach(owner, target);
}

void PosShortcutTargets::detachScreen(QObject* owner) {
    // Empties the slot only if this owner still holds it, so an old screen detaching late does not
    // remove its successor.
    _screen.detach(owner);
}

PosScreenTarget* PosShortcutTargets::screen() {
    return _screen.current();
}

PosOrderListTarget* PosShortcutTargets::orderList() {
    PosScreenTarget* till = _screen.current();
    // Asked afresh on each call, and orderPanel may create the panel.
    return till ? till->orderPanel() : nullptr;
}

void PosShortcutTargets::attachHeader(QObject* owner, PosHeaderTarget* target) {
    _header.attach(owner, target);
}

void PosShortcutTargets::detachHeader(QObject* owner) {
    _header.detach(owner);
}

PosHeaderTarget* PosShortcutTargets::header() {
    return _header.current();
}
