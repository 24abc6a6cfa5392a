#pragma once

#include <QObject>
#include <QString>

// The categories' state holder, as far as the shell needs it: it starts with an empty search text and
// the status filter "All" and loads nothing until a screen asks. The catalogue builds the rest of it.
class CategoryProvider : public QObject {
    Q_OBJECT
public:
    explicit CategoryProvider(QObject* parent = nullptr);

    QString searchText() const { return _searchText; }
    QString statusFilter() const { return _statusFilter; }

signals:
    void changed();

private:
    QString _searchText = QString();
    QString _statusFilter = QStringLiteral("All");
};
