/*
 * Builds a dialog's heading row around a close button that the caller supplies.
 */
#include "core/widgets/dialog_title_row.h"

#include "core/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QHBoxLayout* DialogTitleRow::make(const QString& title, QPushButton* close, QWidget* parent) {
    // Made without a parent: the caller has to add the row to a layout, which then owns it.
    auto* titleRow = new QHBoxLayout;
    auto* heading = new QLabel(title, parent);
    heading->setProperty("role", "heading");
    titleRow->addWidget(heading);
    titleRow->addStretch();
    close->setObjectName(QStringLiteral("closeDialog"));
    close->setProperty("variant", "closeCircle");
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    titleRow->addWidget(close);
    return titleRow;
}
