#pragma once

#include <QObject>
#include <QString>

// The purchases' state holder, as far as the shell needs it: an empty search text and the filter
// "All". Purchasing builds the rest of it.
class PurchaseProvider : public QObject {
    Q_OBJECT
public:
    explicit PurchaseProvider(QObject* parent = nullptr);

    QString searchText() const { return _searchText; }
    QString filter() const { return _filter; }

signals:
    void changed();

private:
    QString _searchText = QString();
    QString _filter = QStringLiteral("All");
};
