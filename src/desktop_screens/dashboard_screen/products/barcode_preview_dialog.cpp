/*
 * Lays out the copies of one label row as a grid of cards in a popup. A model without data
 * supplies just the number of items, and one delegate, built from the row and the display choices,
 * paints them. The constructor sets up the list, works out a size from the number of copies and
 * the delegate's card size, limits it by the parent's window and centres the popup over that
 * window.
 */
#include "desktop_screens/dashboard_screen/products/barcode_preview_dialog.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/products/barcode_card_delegate.h"

#include <QAbstractListModel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// As many identical items as the row has copies; the delegate draws them.
class CardCopiesModel : public QAbstractListModel {
public:
    CardCopiesModel(int copies, QObject* parent)
        : QAbstractListModel(parent)
        , _copies(copies) {}

    // The list is flat, so a valid parent has no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : _copies; }
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    int _copies;
};

constexpr double previewCardSpacing = 16;
constexpr int previewCardsAcross = 4;

} // namespace

BarcodePreviewDialog::BarcodePreviewDialog(const GeneratedBarcode& row, bool showCompanyName, bool showProductName,
                                           bool showPrice, QWidget* parent)
    : QDialog(parent, Qt::Popup)
    , _cards(new QListView(this))
    , _delegate(new BarcodeCardDelegate(row, showCompanyName, showProductName, showPrice, this)) {
    setObjectName(QStringLiteral("barcodePreviewDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#barcodePreviewDialog { background: #FFFFFF; border: 1px solid %1; }")
                      .arg(AppTheme::border().name()));
    const DesignScale& scale = DesignScale::instance();
    // The quantity is 64-bit while a model counts rows in int; a negative quantity becomes 0
    // cards.
    const int copies = static_cast<int>(std::clamp<qint64>(row.quantity, 0, std::numeric_limits<int>::max()));

    _cards->setObjectName(QStringLiteral("barcodePreviewCards"));
    _cards->setModel(new CardCopiesModel(copies, _cards));
    // The view does not take ownership of a delegate; the dialog is its parent and deletes it.
    _cards->setItemDelegate(_delegate);
    _cards->setViewMode(QListView::IconMode);
    _cards->setFlow(QListView::LeftToRight);
    _cards->setWrapping(true);
    _cards->setResizeMode(QListView::Adjust);
    _cards->setMovement(QListView::Static);
    _cards->setUniformItemSizes(true);
    _cards->setSelectionMode(QAbstractItemView::NoSelection);
    _cards->setFocusPolicy(Qt::NoFocus);
    _cards->setFrameShape(QFrame::NoFrame);
    _cards->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    const int spacing = scale.w(previewCardSpacing);
    _cards->setSpacing(spacing / 2); // the spacing lies around each card: half on either side

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(20), scale.h(20), scale.w(20), scale.h(20));
    column->addWidget(_cards);

    // Wide enough for a few cards, tall enough for every row of them, within the window.
    const QSize card = _delegate->sizeHint(QStyleOptionViewItem(), QModelIndex());
    const int across = std::max(1, std::min(copies, previewCardsAcross));
    // Rounded up: 10 copies at 4 across give (10 + 3) / 4 = 3 rows, while 2 copies stand 2 across
    // in 1 row.
    const int rows = copies == 0 ? 0 : (copies + across - 1) / across;
    const QWidget* window = parent != nullptr ? parent->window() : nullptr;
    const QSize limit = window != nullptr ? window->size() * 0.85 : QSize(1200, 860);
    // The 40 covers both 20-unit margins; the 12 here and the 4 below are room beyond cards and
    // margins.
    const int width = std::min(limit.width(), across * (card.width() + spacing) + scale.w(40) + scale.w(12));
    const int height = std::min(limit.height(), rows * (card.height() + spacing) + scale.h(40) + scale.h(4));
    // The minimum is applied last, so it wins over the window limit.
    resize(std::max(width, scale.w(240)), std::max(height, scale.h(120)));
    if (window != nullptr) {
        // A popup is placed in screen coordinates, hence mapToGlobal. The resize has to come
        // first, because centring uses the final size.
        move(window->mapToGlobal(QPoint((window->width() - this->width()) / 2, (window->height() - this->height()) / 2)));
    }
}

int BarcodePreviewDialog::cardCount() const {
    return _cards->model()->rowCount();
}
