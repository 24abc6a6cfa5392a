#pragma once

#include "core/widgets/list_table_model.h"
#include "models/category.h"

#include <QList>
#include <QStringList>

// The rows of the categories table: check box, name, creation date, status badge, sync badge and
// the row's actions. A new list with the same categories in the same order changes only the rows
// that differ; any other list replaces the rows.
class CategoryTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn,
        NameColumn,
        CreatedColumn,
        StatusColumn,
        SyncColumn,
        ActionColumn,
        ColumnCount
    };

    explicit CategoryTableModel(QObject* parent = nullptr);

    // actions: what every row offers ("edit", "delete"), by the user's rights.
    void setCategories(const QList<Category>& categories, const QStringList& actions);
    const Category& categoryAt(int row) const { return _categories.at(row); }

    // "5 Mar 2025": the day without a leading zero, the English month abbreviation, the year.
    static QString createdOnText(const QDateTime& moment);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Category> _categories;
    QStringList _actions;
};
