#pragma once

#include <QObject>
#include <QString>

// The low-stock lists' state holder, as far as the shell needs it: an empty search text and the filter
// "All"; it loads nothing until asked. The catalogue builds the rest of it.
class LowStockProvider : public QObject {
    Q_OBJECT
public:
    explicit LowStockProvider(QObject* parent = nullptr);

    QString searchText() const { return _searchText; }
    QString filter() const { return _filter; }

signals:
    void changed();

private:
    QString _searchText = QString();
    QString _filter = QStringLiteral("All");
};
