/*
 * Lists the till's categories from a copy of its names and selection. Both till signals lead to
 * _follow, which compares the copy with the till and reports the smallest change that covers the
 * difference. The copy is what the rows are served from, so it may change only together with the
 * matching model signal.
 */
#include "desktop_screens/pos/pos_category_model.h"

#include "core/localization/app_language.h"
#include "providers/pos_provider.h"

PosCategoryModel::PosCategoryModel(PosProvider& pos, QObject* parent)
    : QAbstractListModel(parent)
    , _pos(pos)
    , _names(pos.categories())
    , _selected(pos.selectedCategory()) {
    connect(&_pos, &PosProvider::changed, this, [this] { _follow(); });
    connect(&_pos, &PosProvider::filteredReset, this, [this] { _follow(); });
}

// Expects the untranslated name, which is what the map is keyed by; a translated "All" would get
// the generic icon.
QString PosCategoryModel::iconNameFor(const QString& category) {
    static const QHash<QString, QString> icons{
        {QString::fromLatin1(PosProvider::allCategories), QStringLiteral("dashboard")},
        {QStringLiteral("Mobiles"), QStringLiteral("mobile")},
        {QStringLiteral("Laptops"), QStringLiteral("laptop")},
        {QStringLiteral("Headset"), QStringLiteral("headphones")},
        {QStringLiteral("Shoes"), QStringLiteral("footprint_off")},
        {QStringLiteral("Watches"), QStringLiteral("watch")},
        {QStringLiteral("Bags"), QStringLiteral("shopping_bag")},
        {QStringLiteral("Appliance"), QStringLiteral("fridge")},
    };
    return icons.value(category, QStringLiteral("category"));
}

void PosCategoryModel::_follow() {
    const QStringList& names = _pos.categories();
    // New names and the new selection are taken within one reset, so views do not see a selection
    // that belongs to the old list.
    if (names != _names) {
        beginResetModel();
        _names = names;
        _selected = _pos.selectedCategory();
        endResetModel();
        return;
    }
    // The till's changed signal also reports cart changes, so a call may bring nothing new for
    // this column.
    if (_selected == _pos.selectedCategory()) {
        return;
    }
    // The old row has to be looked up before _selected is overwritten. With All, Shoes, Bags and a
    // move from Shoes to Bags, rows 1 and 2 are repainted; a name not in the list gives -1 and is
    // skipped.
    const qsizetype before = _names.indexOf(_selected);
    _selected = _pos.selectedCategory();
    const qsizetype after = _names.indexOf(_selected);
    for (const qsizetype row : {before, after}) {
        if (row >= 0) {
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {selectedRole});
        }
    }
}

int PosCategoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_names.size());
}

QVariant PosCategoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _names.size()) {
        return {};
    }
    const QString& name = _names.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return name == QLatin1String(PosProvider::allCategories) ? Lang::translate(name) : name;
    case nameRole:
        return name;
    case iconNameRole:
        return iconNameFor(name);
    case selectedRole:
        return name == _selected;
    default:
        return {};
    }
}
