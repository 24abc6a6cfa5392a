#pragma once

#include <QObject>
#include <QString>

// What every list screen's state holder starts with: an empty search text and the filter "All".
// The holders of the customers, suppliers, purchases and employees lists build on it.
class SearchableListState : public QObject {
    Q_OBJECT
public:
    explicit SearchableListState(QObject* parent = nullptr)
        : QObject(parent) {}

    QString searchText() const { return _searchText; }
    QString filter() const { return _filter; }

signals:
    void changed();

private:
    QString _searchText;
    QString _filter = QStringLiteral("All");
};
