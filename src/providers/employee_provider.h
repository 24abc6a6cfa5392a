#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The employees' state holder, as far as the shell needs it: an empty search text, the filter "All"
// and a designation list holding only "All". The employee register builds the rest of it.
class EmployeeProvider : public QObject {
    Q_OBJECT
public:
    explicit EmployeeProvider(QObject* parent = nullptr);

    QString searchText() const { return _searchText; }
    QString filter() const { return _filter; }
    QStringList designations() const { return _designations; }

signals:
    void changed();

private:
    QString _searchText = QString();
    QString _filter = QStringLiteral("All");
    QStringList _designations = QStringList{QStringLiteral("All")};
};
