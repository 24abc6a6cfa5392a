/*
 * Lists packages as painted cards and reports clicks on their bins. The model keeps its own list,
 * the delegate draws each row from the model's roles, and the view compares mouse releases with
 * the place where the bin is drawn. Drawing and hit test share one geometry function, so they must
 * pass it the same card rectangle. A click only emits the package id; the rows stay as they are
 * until new packages are set.
 */
#include "desktop_screens/dashboard_screen/mobile_load/sim_package_list.h"

#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor binColour(0xEF, 0x44, 0x44);

// Takes the card, not the full row, and centres the bin vertically near its right edge. With a
// scale of 1, a card from x 0 to 299 puts the bin's left edge at 299 - 12 - 18 = 269.
QRect binRect(const QRect& row) {
    const int size = DesignScale::instance().r(18);
    return QRect(row.right() - DesignScale::instance().w(12) - size, row.center().y() - size / 2, size, size);
}

class PackageRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // At a scale of 1 the row is 44 high and the painted card 38, as 3 is left free above and
        // below; neighbouring cards thus stand 6 apart.
        return QSize(option.rect.width(), DesignScale::instance().h(44));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const DesignScale& scale = DesignScale::instance();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, scale.h(3), 0, -scale.h(3));
        painter->setPen(AppTheme::border());
        painter->setBrush(AppTheme::surface());
        painter->drawRoundedRect(card, scale.r(8), scale.r(8));
        const int icon = scale.r(18);
        painter->drawPixmap(card.left() + scale.w(12), card.center().y() - icon / 2,
                            AppIcons::pixmap(QStringLiteral("package"), AppTheme::primary(), icon));
        const QRect bin = binRect(card);
        painter->drawPixmap(bin, AppIcons::pixmap(QStringLiteral("delete"), binColour, bin.width()));
        const QString price = index.data(SimPackageListModel::PriceTextRole).toString();
        QFont bold = option.font;
        bold.setBold(true);
        // Measured in bold because the price is drawn in bold; the regular font could give too
        // narrow a width.
        const int priceWidth = QFontMetrics(bold).horizontalAdvance(price);
        const QRect priceRect(bin.left() - scale.w(14) - priceWidth, card.top(), priceWidth, card.height());
        // The name gets what the price leaves over. It starts 40 from the card's left edge, past
        // the icon, and the 52 taken off is that 40 plus a gap of 12 before the price.
        const QRect nameRect(card.left() + scale.w(40), card.top(), priceRect.left() - card.left() - scale.w(52),
                             card.height());
        painter->setPen(AppTheme::text());
        painter->setFont(option.font);
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        nameRect.width()));
        painter->setFont(bold);
        painter->setPen(AppTheme::primaryDark());
        painter->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);
        painter->restore();
    }
};

} // namespace

void SimPackageListModel::setPackages(const QList<SimPackage>& packages) {
    // The reset tells the view to drop what it knows of the old rows, so indexes taken before this
    // call must not be used after it.
    beginResetModel();
    _packages = packages;
    endResetModel();
}

int SimPackageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : static_cast<int>(_packages.size());
}

QVariant SimPackageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _packages.size()) {
        return {};
    }
    const SimPackage& package = _packages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return package.name;
    case PackageIdRole:
        // A package without an id reports 0.
        return QVariant::fromValue<qlonglong>(package.id.value_or(0));
    case PriceTextRole:
        return MoneyText::shown(package.price, 0);
    default:
        return {};
    }
}

SimPackageList::SimPackageList(QWidget* parent)
    : QListView(parent)
    , _model(new SimPackageListModel(this)) {
    // The model and the delegate are children of the view, since setting them on it does not pass
    // ownership.
    setObjectName(QStringLiteral("simPackageList"));
    setModel(_model);
    setItemDelegate(new PackageRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Holds only while the delegate gives every row the same height, as it does now; the view may
    // then measure one row for all.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

QRect SimPackageList::deleteArea(const QModelIndex& index) const {
    // The inset of 3 must match the one in the delegate's paint, or the clickable area moves away
    // from the drawn bin.
    const QRect row = visualRect(index).adjusted(0, DesignScale::instance().h(3), 0, -DesignScale::instance().h(3));
    return binRect(row);
}

void SimPackageList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The bin reacts 4 pixels beyond its edges, so an 18 pixel bin takes clicks over 26. Other
    // releases go on to the base class.
    if (index.isValid() && event->button() == Qt::LeftButton &&
        deleteArea(index).adjusted(-4, -4, 4, 4).contains(event->position().toPoint())) {
        emit deleteRequested(index.data(SimPackageListModel::PackageIdRole).toLongLong());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}
