#pragma once

#include "services/database/sql_rows.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Every family of rows that goes to the account server, with the local tables it keeps. What counts
// the changes still waiting, what a restore rebuilds and which tables get the index of unsent rows
// are all read from here, so that a table added to a family is counted, restored and indexed alike.
// The pushes of the families are listed beside the state holders (FamilyPushes), under the same
// family names.
class FamilyTables {
public:
    // How one row of the account server's full backup becomes the local row (column → value), read
    // the way the family's own pull reads the server's rows. Raises when the row cannot be read.
    using RestoreRead = std::function<RowMap(const QJsonObject& element)>;

    struct Table {
        QString name;
        // Whether the table keeps its own rows' sending ("isSynced"): its unsent rows count among the
        // changes still waiting. A table whose rows go inside another's (a bill's lines) does not.
        bool sent = true;
        // Where the backup's table comes in the order a restore fills them (lower first); 0: the
        // backup does not carry it under "data".
        int backupPosition = 0;
        RestoreRead restoreRow;
        // Whether a row of it is the shop's business (a product, a contact, an employee, a bill, a
        // sale): a file or a backup with such a row holds the shop's data.
        bool business = false;
    };

    struct Family {
        QString name;
        QList<Table> tables;
    };

    // The families, each with its tables.
    static const QList<Family>& all();
    static QStringList familyNames();
    // The tables whose unsent rows wait for the server, family by family.
    static QStringList sentTables();
    // The tables of one family; none for a name outside the list.
    static QStringList tablesOf(const QString& family);
    // The tables whose rows are the shop's business, family by family.
    static QStringList businessTables();
    // The tables the backup carries under "data", in the order a restore fills them.
    static QList<Table> backupTables();
    // The shop's accounts: the backup carries them apart from "data".
    static const Table& users();

private:
    // The tables, family by family, whose flag is set.
    static QStringList tablesWhere(bool Table::*flag);
};
