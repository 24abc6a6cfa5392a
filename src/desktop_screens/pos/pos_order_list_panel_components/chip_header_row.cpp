#include "desktop_screens/pos/pos_order_list_panel_components/chip_header_row.h"

#include <QGridLayout>
#include <QResizeEvent>

ChipHeaderRow::ChipHeaderRow(QWidget* heading, QWidget* chips, QWidget* parent)
    : QWidget(parent)
    , _grid(new QGridLayout(this))
    , _heading(heading)
    , _chips(chips) {
    _grid->setContentsMargins(0, 0, 0, 0);
    // The row's width comes from the panel, not from its parts: they are arranged to fit it.
    _grid->setSizeConstraint(QLayout::SetNoConstraint);
    _grid->setColumnStretch(0, 1);
    _grid->addWidget(_heading, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _grid->addWidget(_chips, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
}

QSize ChipHeaderRow::minimumSizeHint() const {
    const int width = std::max(_heading->minimumSizeHint().width(), _chips->minimumSizeHint().width());
    return QSize(width, _grid->minimumSize().height());
}

// A part that asks for another size (a chip's text changed) reaches the row as a layout request.
bool ChipHeaderRow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        _arrange(width());
    }
    return QWidget::event(event);
}

void ChipHeaderRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _arrange(event->size().width());
}

void ChipHeaderRow::_arrange(int width) {
    const bool wrap =
        _heading->sizeHint().width() + _grid->horizontalSpacing() + _chips->sizeHint().width() > width;
    if (wrap == _wrapped) {
        return;
    }
    _wrapped = wrap;
    _grid->removeWidget(_chips);
    if (wrap) {
        _grid->addWidget(_chips, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        _grid->addWidget(_chips, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    updateGeometry();
}
