#pragma once

#include "core/widgets/app_notifier.h"

#include <QStringList>

namespace test_support {

// The texts of the toasts shown since the last AppNotifier::reset(), oldest first.
inline QStringList toastTexts() {
    QStringList messages;
    for (const ToastQueue::Toast& toast : AppNotifier::queue().toasts()) {
        messages << toast.message;
    }
    return messages;
}

} // namespace test_support

using test_support::toastTexts;
