/*
 * Watches for the polish event that widgets get before they are first shown, and pins left or
 * right alignment there; the event then goes on as usual.
 */
#include "core/widgets/left_aligned_text.h"

#include <QEvent>
#include <QLabel>

bool LeftAlignedText::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            const Qt::Alignment alignment = label->alignment();
            const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
            // The mask includes AlignAbsolute, so a label already pinned matches neither case.
            if (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight) {
                label->setAlignment(alignment | Qt::AlignAbsolute);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
