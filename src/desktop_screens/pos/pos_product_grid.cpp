/*
 * Lays out product cards in an icon-mode list whose cell size it works out itself. _layoutCards()
 * runs on each resize and each change of the design scale, and gives the same cell to the delegate
 * and to the list. The loading flag and the empty message decide what appears over the cards: the
 * spinner is a child of the viewport, while the message is painted after the list's own content.
 */
#include "desktop_screens/pos/pos_product_grid.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/pos/pos_product_card_delegate.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

PosProductGrid::PosProductGrid(QWidget* parent)
    : QListView(parent)
    , _delegate(new PosProductCardDelegate(this))
    , _spinner(new ProgressRing(AppTheme::primary(), 36, viewport())) {
    setObjectName(QStringLiteral("productGrid"));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Items are laid out 200 at a time with events handled in between, so a long list does not
    // hold up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QListView#productGrid { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setItemDelegate(_delegate);
    _spinner->hide();
    connect(&DesignScale::instance(), &DesignScale::changed, this, [this] { _layoutCards(); });
}

void PosProductGrid::setLoading(bool loading) {
    if (_loading == loading) {
        return;
    }
    _loading = loading;
    _spinner->setVisible(loading);
    _placeSpinner();
    viewport()->update();
}

void PosProductGrid::setEmptyMessage(const QString& message) {
    if (_emptyMessage != message) {
        _emptyMessage = message;
        viewport()->update();
    }
}

QString PosProductGrid::shownMessage() const {
    // A view without a model counts as empty; loading takes precedence over the message.
    const bool empty = model() == nullptr || model()->rowCount() == 0;
    return !_loading && empty ? _emptyMessage : QString();
}

void PosProductGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    _layoutCards();
    _placeSpinner();
}

// Five columns where the width allows (fewer when a card would get narrower than its least width),
// each card 0.9 times as wide as high unless its content needs more height.
void PosProductGrid::_layoutCards() {
    const int width = std::max(1, viewport()->width() - 1);
    // At a scale of 1, a width of 800 would hold 6 cards of 120, is held to 5, and gives cells of
    // 160 x 178. A width of 500 gives 4 cells of 125, whose 139 px height yields to the minimum
    // card height if that is larger. Below 120 the clamp keeps one column, which also avoids a
    // division by zero.
    _columns = std::clamp(width / DesignScale::instance().w(minimumCardWidth), 1, maxColumns);
    const int cellWidth = width / _columns;
    const int height = std::max(static_cast<int>(std::lround(cellWidth / cardAspect)),
                                PosProductCardDelegate::minimumCardHeight(font()));
    const QSize cell(cellWidth, height);
    _delegate->setCellSize(cell);
    // A new grid size makes the list lay out its items again, so an unchanged cell is not set
    // again.
    if (gridSize() != cell) {
        setGridSize(cell);
    }
}

void PosProductGrid::_placeSpinner() {
    _spinner->move((viewport()->width() - _spinner->width()) / 2,
                   (viewport()->height() - _spinner->height()) / 2);
}

void PosProductGrid::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const QString message = shownMessage();
    if (message.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    QFont font = this->font();
    font.setPixelSize(DesignScale::instance().font(16));
    painter.setFont(font);
    painter.setPen(AppTheme::textMuted());
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     message);
}

void PosProductGrid::keyPressEvent(QKeyEvent* event) {
    // Both Enter keys are consumed here even without a current card, so the base class never acts
    // on them; an open editor still gets them.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        if (currentIndex().isValid()) {
            emit cardChosenByKey(currentIndex());
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
