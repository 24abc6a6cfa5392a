#pragma once

#include <QAbstractListModel>

class PosProvider;

// The till's product grid: one row per product the till's filter shows, read from the till state
// when painted. A new filter resets the rows; a product read again after a sale changes its row only.
// Pictures are read when a row is painted, from local files only.
class PosProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int productIdRole = Qt::UserRole + 1;
    static constexpr int stockRole = Qt::UserRole + 2;

    explicit PosProductGridModel(PosProvider& pos, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    PosProvider& _pos;
};
