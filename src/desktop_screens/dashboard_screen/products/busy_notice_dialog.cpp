/*
 * Shows a modal waiting notice that the user cannot dismiss; the code that opened it ends it
 * through finish().
 */
#include "desktop_screens/dashboard_screen/products/busy_notice_dialog.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>

BusyNoticeDialog::BusyNoticeDialog(const QString& text, QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setWindowTitle(text);
    const DesignScale& scale = DesignScale::instance();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
    row->setSpacing(scale.w(16));
    row->addWidget(new ProgressRing(AppTheme::primary(), scale.r(28), this));
    auto* line = new QLabel(text, this);
    line->setObjectName(QStringLiteral("busyNoticeText"));
    row->addWidget(line, 1);
}

void BusyNoticeDialog::finish() {
    _finished = true;
    // Calls the base class directly, so the dialog closes with the result Rejected.
    QDialog::reject();
}

// Escape and the window's close button arrive here and are ignored until finish() has run.
void BusyNoticeDialog::reject() {
    if (_finished) {
        QDialog::reject();
    }
}
