#pragma once

#include <QString>
#include <optional>

// The program's own facts about the database file ("app_meta"), one text value per name, kept beside
// the data they speak for. Raises the database's errors.
class AppMetaStore {
public:
    static std::optional<QString> value(const QString& name);
    static void setValue(const QString& name, const QString& value);
    static void remove(const QString& name);
};
