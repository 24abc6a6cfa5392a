#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The kinds of toast, in this order.
enum class AppNotifType { success, error, warning, info };

// How a kind looks and how long it stays.
struct ToastStyle {
    QString title;
    QColor accent;
    int durationMs;
};

// The toasts on screen and the recently shown ones, without any widget: a repeat of the same kind
// and text within 3 seconds is dropped, and at most 4 toasts stay (older ones are sent away).
class ToastQueue {
public:
    // Milliseconds on a clock that only moves forward; tests inject their own.
    using Clock = std::function<qint64()>;

    static constexpr qint64 repeatWindowMs = 3000;
    static constexpr qint64 memoryMs = 60000;
    static constexpr int maxOnScreen = 4;

    struct Toast {
        quint64 id = 0;
        QString message;
        AppNotifType type = AppNotifType::info;
        bool leaving = false;
    };

    // A toast that is to be shown, and the older ones that must now leave.
    struct Shown {
        Toast toast;
        QList<quint64> dismiss;
    };

    explicit ToastQueue(Clock clock = {});
    // An empty clock restores the real one.
    void setClock(Clock clock);

    // Nothing when the trimmed message is empty or repeats the same kind and text shown less than
    // 3 seconds before.
    std::optional<Shown> show(const QString& message, AppNotifType type);
    // A toast has started to leave: it no longer counts against the limit.
    void markLeaving(quint64 id);
    void remove(quint64 id);
    // A toast taken back (what it said no longer holds): gone, and its kind and text may be shown
    // again at once.
    void withdraw(quint64 id);
    void clear();

    // Oldest first, leaving ones included.
    const QList<Toast>& toasts() const { return _toasts; }
    int recentCount() const { return static_cast<int>(_recent.size()); }

    // The kind's position, "|" and the trimmed message, e.g. "2|Saved".
    static QString identity(AppNotifType type, const QString& trimmedMessage);
    static ToastStyle styleOf(AppNotifType type);

private:
    qint64 now() const;

    Clock _clock;
    QList<Toast> _toasts;
    QHash<QString, qint64> _recent;
    quint64 _nextId = 1;
};
