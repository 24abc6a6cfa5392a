/*
 * Lays out a titled card whose body is a grid of two equally wide columns, filled from the top
 * down. A caller wraps an input with labelled() and hands the result to addPair() or addFullRow().
 * Both write at the shared row counter and move it on by one, so the order of the calls is the
 * order on the card.
 */
#include "desktop_screens/dashboard_screen/products/product_field_grid.h"

#include "core/widgets/design_scale.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProductFieldGrid::ProductFieldGrid(const QString& title, QWidget* parent)
    : QFrame(parent)
    , _grid(new QGridLayout) {
    setProperty("role", "card");
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(24));
    column->setSpacing(scale.h(16));
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(18)));
    column->addWidget(heading);
    _grid->setHorizontalSpacing(scale.w(24));
    _grid->setVerticalSpacing(scale.h(16));
    _grid->setColumnStretch(0, 1);
    _grid->setColumnStretch(1, 1);
    column->addLayout(_grid);
}

QWidget* ProductFieldGrid::labelled(const QString& label, QWidget* field, QWidget* besideLabel, QWidget* under) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignScale::instance().h(6));
    auto* labelRow = new QHBoxLayout;
    auto* text = new QLabel(label, box);
    text->setProperty("role", "fieldLabel");
    labelRow->addWidget(text);
    labelRow->addStretch();
    if (besideLabel != nullptr) {
        labelRow->addWidget(besideLabel);
    }
    column->addLayout(labelRow);
    column->addWidget(field);
    if (under != nullptr) {
        column->addWidget(under);
    }
    // Takes up the spare height when the neighbour in the same row is taller, so label and field
    // stay at the top.
    column->addStretch();
    return box;
}

void ProductFieldGrid::addPair(QWidget* left, QWidget* right) {
    _grid->addWidget(left, _rows, 0);
    _grid->addWidget(right, _rows, 1);
    ++_rows;
}

void ProductFieldGrid::addFullRow(QWidget* item) {
    // Spans one row and two columns. After a first pair in row 0 this item takes row 1, and the
    // next pair goes to row 2.
    _grid->addWidget(item, _rows, 0, 1, 2);
    ++_rows;
}
