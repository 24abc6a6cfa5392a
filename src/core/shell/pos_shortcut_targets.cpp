#include "core/shell/pos_shortcut_targets.h"

PosShortcutTargets::Slot<PosScreenTarget> PosShortcutTargets::_screen;
PosShortcutTargets::Slot<PosOrderListTarget> PosShortcutTargets::_orderList;
PosShortcutTargets::Slot<PosHeaderTarget> PosShortcutTargets::_header;

void PosShortcutTargets::attachScreen(QObject* owner, PosScreenTarget* target) {
    _screen.attach(owner, target);
}

void PosShortcutTargets::detachScreen(QObject* owner) {
    _screen.detach(owner);
}

PosScreenTarget* PosShortcutTargets::screen() {
    return _screen.current();
}

void PosShortcutTargets::attachOrderList(QObject* owner, PosOrderListTarget* target) {
    _orderList.attach(owner, target);
}

void PosShortcutTargets::detachOrderList(QObject* owner) {
    _orderList.detach(owner);
}

PosOrderListTarget* PosShortcutTargets::orderList() {
    return _orderList.current();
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
