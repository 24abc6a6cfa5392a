#pragma once

#include <QAbstractListModel>
#include <QStringList>

class PosProvider;

// The entries of the till's category column: "All", then each distinct category of the till's
// products in the order they first show it, with the till's selected one flagged. It follows the
// till state: a new list resets the rows, a new selection repaints the two rows concerned.
class PosCategoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int iconNameRole = Qt::UserRole + 1;
    static constexpr int selectedRole = Qt::UserRole + 2;
    // The category's name as the till filters by it (the shown text is translated for "All").
    static constexpr int nameRole = Qt::UserRole + 3;

    explicit PosCategoryModel(PosProvider& pos, QObject* parent = nullptr);

    // The icon of a category, by the exact name (letter case counts); a generic one for any other.
    static QString iconNameFor(const QString& category);

    const QStringList& names() const { return _names; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void _follow();

    PosProvider& _pos;
    QStringList _names;
    QString _selected;
};
