/*
 * Shows a ring beside a text in a modal dialog and swallows every reject() until finish() has set
 * the flag that lets it through.
 */
#include "desktop_screens/dashboard_screen/widgets/working_dialog.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>

// CustomizeWindowHint drops the default title bar buttons, so the window keeps a title but asks
// for no close button.
WorkingDialog::WorkingDialog(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("workingDialog"));
    setModal(true);
    const DesignScale& scale = DesignScale::instance();
    auto* row = new QHBoxLayout(this);
    row->addWidget(new ProgressRing(AppTheme::primary(), scale.r(28), this));
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("workingText"));
    row->addWidget(label);
    row->setContentsMargins(scale.w(28), scale.h(22), scale.w(28), scale.h(22));
    row->setSpacing(scale.w(16));
}

// Closes with the Rejected result, so an exec() caller cannot read success from it.
void WorkingDialog::finish() {
    _finished = true;
    QDialog::reject();
}

// QDialog routes Escape and a window close request here, so ignoring the call keeps the dialog
// open.
void WorkingDialog::reject() {
    if (_finished) {
        QDialog::reject();
    }
}
