/*
 * Defers work with a single-shot zero timer owned by the context, whose destruction therefore
 * cancels work still waiting.
 */
#include "core/widgets/after_first_frame.h"

#include <QTimer>
#include <utility>

void AfterFirstFrame::run(QObject* context, std::function<void()> work) {
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(0);
}
