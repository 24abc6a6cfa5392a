#pragma once

#include "providers/app_providers.h"
#include "services/database/sql_rows.h"
#include "support/dev_server_fixture.h"

#include <QJsonArray>

#include <QString>
#include <QStringList>
#include <functional>

// One synchronised family as the fault run drives it: what its rows need first (sent while the server
// is whole), how a row is made, edited and deleted through its holder, and where it lives here and
// on the server. A family whose rows are never edited or deleted here leaves those out.
struct FaultFamily {
    QString table;       // the local table
    QString collection;  // the server's collection
    QString createRoute; // the route of its create ("/products"), whose first answer is lost
    QString compared;    // a field the server keeps as the row holds it (empty: only the ids)
    std::function<void(AppProviders&)> prepare;
    std::function<void(AppProviders&, int)> add;
    std::function<void(AppProviders&, qint64)> edit;
    std::function<void(AppProviders&, qint64)> remove;
    // The rows of the table that belong to the family, when not all do ("role <> 'owner'").
    QString only{};
    // The family is one row without a server id (the shop's settings), compared as it stands.
    bool single = false;
    // Signs the shop's owner (its server account given) in here before anything, for a family whose
    // writes need the signed-in user.
    std::function<void(AppProviders&, DevServerFixture&, qint64)> signIn{};
    // What the compared field holds for a row here, when it is not one of the table's columns.
    std::function<QString(const RowMap&)> localValue{};
    // The family's rows on the server, when they are not the owner's rows of the collection.
    std::function<QJsonArray(DevServerFixture&, qint64)> serverRows{};

    // The family of that name; an empty one (no table) for a name no family has.
    static FaultFamily named(const QString& name);
    // The names of every family named knows.
    static const QStringList& names();
};
