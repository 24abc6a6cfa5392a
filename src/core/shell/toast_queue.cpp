/*
 * Decides which messages become toasts and which older ones make room, from two records: the list
 * of toasts and the time each recent kind and text was last shown. A toast enters both in show(),
 * is flagged as leaving there or by markLeaving(), and stays in the list until remove(),
 * withdraw() or clear() takes it out. No timer runs here, so the caller has to act on the ids in
 * dismiss.
 */
#include "core/shell/toast_queue.h"

#include <chrono>
#include <utility>

ToastQueue::ToastQueue(Clock clock)
    : _clock(std::move(clock)) {}

void ToastQueue::setClock(Clock clock) {
    _clock = std::move(clock);
}

qint64 ToastQueue::now() const {
    if (_clock) {
        return _clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString ToastQueue::identity(AppNotifType type, const QString& trimmedMessage) {
    return QString::number(static_cast<int>(type)) + QLatin1Char('|') + trimmedMessage;
}

ToastStyle ToastQueue::styleOf(AppNotifType type) {
    switch (type) {
    case AppNotifType::success:
        return {QStringLiteral("Success"), QColor(0xFF00C853u), 2800};
    case AppNotifType::error:
        return {QStringLiteral("Error"), QColor(0xFFEF4444u), 4500};
    case AppNotifType::warning:
        return {QStringLiteral("Warning"), QColor(0xFFFFB74Du), 3600};
    case AppNotifType::info:
        break;
    }
    return {QStringLiteral("Info"), QColor(0xFF00ACC1u), 3000};
}

std::optional<ToastQueue::Shown> ToastQueue::show(const QString& message, AppNotifType type) {
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QString key = identity(type, trimmed);
    const qint64 time = now();
    const auto previous = _recent.constFind(key);
    // A dropped repeat does not renew the stored time, so the window runs from the last toast
    // shown: after one at 0 ms, a repeat at 2900 is dropped and one at 3000 appears.
    if (previous != _recent.constEnd() && time - previous.value() < repeatWindowMs) {
        return std::nullopt;
    }
    _recent.insert(key, time);
    for (auto it = _recent.begin(); it != _recent.end();) {
        // Forgetting entries older than a minute keeps the hash from growing with every distinct
        // message; erase() already returns the next entry.
        it = time - it.value() > memoryMs ? _recent.erase(it) : std::next(it);
    }

    Shown shown;
    shown.toast = Toast{_nextId++, trimmed, type, false};
    _toasts.append(shown.toast);

    // Send away the oldest toasts that are still staying until only four stay; ones already leaving
    // are on their way out and count no more.
    int staying = 0;
    for (const Toast& toast : _toasts) {
        staying += toast.leaving ? 0 : 1;
    }
    for (Toast& toast : _toasts) {
        if (staying <= maxOnScreen) {
            break;
        }
        if (!toast.leaving) {
            toast.leaving = true;
            shown.dismiss.append(toast.id);
            --staying;
        }
    }
    return shown;
}

void ToastQueue::markLeaving(quint64 id) {
    for (Toast& toast : _toasts) {
        if (toast.id == id) {
            toast.leaving = true;
        }
    }
}

void ToastQueue::remove(quint64 id) {
    _toasts.removeIf([id](const Toast& toast) { return toast.id == id; });
}

void ToastQueue::withdraw(quint64 id) {
    for (const Toast& toast : std::as_const(_toasts)) {
        if (toast.id == id) {
            // The stored message is already trimmed, so this gives the same key show() used. It
            // has to happen before remove(), which drops the toast the key is built from.
            _recent.remove(identity(toast.type, toast.message));
        }
    }
    remove(id);
}

void ToastQueue::clear() {
    _toasts.clear();
    _recent.clear();
}
