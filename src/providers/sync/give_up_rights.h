#pragma once

#include "services/refused_rows.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Who may give up the changes the server refused for good: giving them up deletes them on this
// computer, so the signed-in account must hold the delete right of every kind of row among them, the
// right of the module under which the program and the account server delete such a row. A sale is
// an order of "sales"; a label is "barcode"; a product's stock change is "products"; a supplier's
// payment, credit note or return is "suppliers"; a shift or a cash entry is "cash_register"; a SIM, a
// package, a digital account or its transfer (sold through the till) is "sales". The owner holds
// every right.
class GiveUpRights {
public:
    // The session's permission test (UserProvider::hasPermission).
    using PermissionTest = std::function<bool(const QString& module, const QString& action)>;

    // The module whose "delete" right a row of the table asks. A table outside the list above answers
    // its own name, which no account but the owner holds a right of.
    static QString moduleOf(const QString& table);

    // Nothing when the test grants the delete right of every row's module; otherwise why not, in the
    // window's language, naming each right missing as the users screen's permission matrix shows it
    // ("Missing right: Purchases (Delete).", "Missing rights: Purchases (Delete), Cash Register
    // (Delete)."). Without a test nobody may.
    static std::optional<QString> refusal(const PermissionTest& test, const QList<RefusedRows::Row>& rows);
};
