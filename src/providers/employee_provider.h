#pragma once

#include "providers/searchable_list_state.h"

#include <QString>
#include <QStringList>

// The employees' state holder, as far as the shell needs it: an empty search text, the filter "All"
// and a designation list holding only "All". The employee register builds the rest of it.
class EmployeeProvider : public SearchableListState {
    Q_OBJECT
public:
    explicit EmployeeProvider(QObject* parent = nullptr);

    QStringList designations() const { return _designations; }

private:
    QStringList _designations = QStringList{QStringLiteral("All")};
};
