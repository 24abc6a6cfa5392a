/*
 * Builds a details dialog in a fixed order of calls: open makes the outer layout and the scrolling
 * column, addRow fills that column, and close ends it and adds the button below the scroll area.
 * The sizes are read from DesignScale once, as the dialog is built, and are not bound to later
 * changes.
 */
#include "desktop_screens/dashboard_screen/widgets/details_frame.h"

#include "core/localization/app_language.h"
#include "core/widgets/design_scale.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QVBoxLayout* DetailsFrame::open(QDialog* dialog, const QString& title) {
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setProperty("role", "heading");
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignScale::instance().h(8));
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}

// Call it after open, because it takes the dialog's layout to be the QVBoxLayout made there, and
// after the last addRow, because the stretch it appends pushes the rows to the top and a later row
// would land beneath it.
void DetailsFrame::close(QDialog* dialog, QVBoxLayout* column, const QString& closeName, int width, int height) {
    const DesignScale& scale = DesignScale::instance();
    column->addStretch();
    auto* outer = static_cast<QVBoxLayout*>(dialog->layout());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(Lang::translate(QStringLiteral("Close")), dialog);
    close->setObjectName(closeName);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    outer->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(20));
    dialog->resize(scale.w(width), scale.h(height));
}

// The caption and the value need no parent here: adding the row to the column moves both under the
// column's widget.
void DetailsFrame::addRow(QVBoxLayout* column, const QString& objectName, const QString& label, QWidget* value,
                          bool valueStretches) {
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(Lang::translate(label));
    caption->setStyleSheet(QStringLiteral("font-weight: 700;"));
    value->setObjectName(objectName);
    row->addWidget(caption);
    if (valueStretches) {
        row->addWidget(value, 1);
    } else {
        row->addWidget(value);
        row->addStretch();
    }
    column->addLayout(row);
}
