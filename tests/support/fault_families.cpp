/*
 * Turns a family name into a description that a fault run can drive: the table, collection and
 * route names, plus functions that add, edit and remove rows. The helpers at the top create the
 * rows some families depend on and read the users' rights back from both sides as the same text.
 * The functions mostly go through the app's providers, and a few call a local service or a test
 * helper instead. A family's prepare step has to run before its add step, because several add
 * functions look up the prepared row by the lowest id in its table.
 */
#include "support/fault_families.h"

#include "core/shell/permission_modules.h"
#include "core/shell/preferences.h"
#include "dev_account_server.h"
#include "models/customer.h"
#include "models/digital_account.h"
#include "models/digital_transaction.h"
#include "models/employee.h"
#include "models/product.h"
#include "models/supplier.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"
#include "models/user.h"
#include "providers/barcode_provider.h"
#include "providers/customer_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/supplier_provider.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_customer_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_permission_service.h"
#include "services/local_shop_binding.h"
#include "services/local_user_service.h"
#include "support/purchase_bills.h"
#include "support/run_task.h"
#include "support/shop_product.h"

namespace {

// Finds a prepared row again without passing its id around: in a table that was empty before, the
// lowest id belongs to the first row inserted. The table name is pasted into the SQL, so callers
// pass fixed names, and they call it only after a row exists, because MIN over an empty table is
// NULL.
qint64 firstId(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MIN(id) FROM ") + table);
}

void addSupplier(AppProviders& providers, const QString& name) {
    Supplier supplier;
    supplier.firstName = name;
    supplier.lastName = QStringLiteral("Traders");
    supplier.email = name.toLower() + QStringLiteral("@supplier.test");
    supplier.phone = QStringLiteral("0300");
    supplier.status = 1;
    runTask(providers.supplier().addSupplier(supplier));
}

// Returns the lowest account id, which is the new account's id only when the table was empty
// before. The transaction family ignores the result and looks the id up again for each transfer.
qint64 addAccount(AppProviders& providers) {
    runTask(providers.digitalBanking().addAccount(QStringLiteral("Bank"), QStringLiteral("Till"),
                                                  QStringLiteral("001"), Money::fromWhole(10000)));
    return firstId(QStringLiteral("digital_accounts"));
}

// Returns the product with the lowest id, so it is the one just added only if no product was
// stored earlier. The lookup is dereferenced at once, which relies on the provider knowing the
// product as soon as the add task has run.
Product faultProduct(AppProviders& providers, const QString& name) {
    runTask(providers.product().addProduct(test_support::newShopProduct(name)));
    return *providers.product().productWithId(firstId(QStringLiteral("products")));
}

// The rights of a sub-user: viewing products, and editing them when asked.
PermissionMatrix productRights(bool edit) {
    // Starts from the full matrix so that modules other than products keep what emptyMatrix gives
    // them. The loop takes each entry by reference, because changes to a copy would not reach the
    // returned matrix. With edit false the products entry reads as "view" in productRightsText,
    // with true as "view edit".
    PermissionMatrix matrix = PermissionModules::emptyMatrix();
    for (ModuleAccess& access : matrix) {
        if (access.module == QLatin1String("products")) {
            access.canView = true;
            access.canEdit = edit;
        }
    }
    return matrix;
}

// The owner's account stored here as the owner's row, and signed in.
void signInOwner(AppProviders& providers, DevServerFixture& server, qint64 owner) {
    // The row is filled in two places: the email comes from the server's account inside the
    // lambda, the rest is set here. The account must exist on the server already, since the result
    // of accountById is dereferenced.
    User row;
    server.inServer([&](DevAccountServer& dev) { row.email = dev.store().accountById(owner)->email; });
    row.name = QStringLiteral("Owner");
    row.password = QStringLiteral("secret1");
    row.role = QStringLiteral("owner");
    // Links the local row to the server account. The users family reads this id back through
    // currentUser when it makes up a clerk's email, so it has to be set before any clerk is added.
    row.serverId = owner;
    // The account came from the server, so the local row is stored as already synchronised.
    row.isSynced = 1;
    LocalShopBinding::instance().bind(owner);
    const qint64 id = runTask(LocalUserService::instance().registerUser(row));
    // The session is restored from this stored id, so it is written after registerUser has
    // returned the id and before the restore is asked for.
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
    runTask(providers.user().restoreLocalSessionForPin());
}

// A sub-user's rights on products as words ("view edit"); empty for none.
QString productRightsText(bool view, bool edit) {
    // The local and the server side both build their text here, in the fixed order view then edit,
    // so equal rights give equal strings and can be compared directly.
    QStringList words;
    if (view) {
        words << QStringLiteral("view");
    }
    if (edit) {
        words << QStringLiteral("edit");
    }
    return words.join(QLatin1Char(' '));
}

// Supplies the users family's compared value, which is no column of the users table. It takes the
// local id from the row, stops at the first products entry and gives an empty string when there is
// none, the same text an entry without view and edit gives.
QString localProductRights(const RowMap& user) {
    for (const UserPermission& right : LocalPermissionService::instance().getPermissionsBySubUser(
             user.value(QStringLiteral("id")).toLongLong())) {
        if (right.module == QLatin1String("products")) {
            return productRightsText(right.canView, right.canEdit);
        }
    }
    return {};
}

// The shop's sub-user accounts on the server that hold a right, each with its rights on products. The
// server deletes no account: a sub-user deleted here loses every right there.
QJsonArray subUserAccounts(DevServerFixture& server, qint64 owner) {
    QJsonArray accounts;
    server.inServer([&](DevAccountServer& dev) {
        // The shop's rights are fetched once and then matched against each account in turn, so the
        // inner loop runs over every right of the shop for every account.
        const QJsonArray rights = dev.store().list(owner, QStringLiteral("permissions"));
        for (const DevAccount& account : dev.store().accountsOfShop(owner)) {
            bool any = false;
            QString products;
            for (const QJsonValue& value : rights) {
                const QJsonObject right = value.toObject();
                // A right whose subUserId is missing or not a number reads as 0 here, so it is
                // skipped for an account with any other id.
                if (right.value(QStringLiteral("subUserId")).toInteger() != account.id) {
                    continue;
                }
                // This check covers all four actions in every module, while the text below covers
                // only view and edit on products. An account that may only add customers is
                // therefore still listed, with empty rights.
                for (const char* action : {"canView", "canAdd", "canEdit", "canDelete"}) {
                    // Rights count only as the number 1. A JSON true would read as 0 through toInt
                    // and be taken for no right.
                    any = any || right.value(QLatin1String(action)).toInt() == 1;
                }
                if (right.value(QStringLiteral("module")).toString() == QLatin1String("products")) {
                    products = productRightsText(right.value(QStringLiteral("canView")).toInt() == 1,
                                                 right.value(QStringLiteral("canEdit")).toInt() == 1);
                }
            }
            if (!account.isOwner() && any) {
                // The account's JSON gets an extra "rights" entry, the key that the users family
                // names as its compared field. It has to hold the same wording as
                // localProductRights.
                QJsonObject shown = account.toJson();
                shown.insert(QStringLiteral("rights"), products);
                accounts.append(shown);
            }
        }
    });
    return accounts;
}

// Saving takes two steps: the edit is handed to the provider first, and saveBusiness then stores
// what the provider holds. Both the add and the edit function of the settings family end here,
// since for a single row they differ only in the name they write.
void nameTheShop(AppProviders& providers, const QString& name) {
    SettingsProvider::BusinessEdit edit;
    edit.companyName = name;
    providers.settings().updateBusiness(edit);
    runTask(providers.settings().saveBusiness());
}

// Each branch fills the struct by position: table, collection, create route, compared field, then
// prepare, add, edit and remove. Changing the order of the fields in FaultFamily would shift these
// values. An empty {} in a function's place leaves an empty std::function, which throws when
// called, so callers must test it first. Fields after remove keep their defaults unless a branch
// assigns them afterwards.
FaultFamily familyOf(const QString& name) {
    FaultFamily family;
    if (name == QLatin1String("products")) {
        family = {QStringLiteral("products"),
                  QStringLiteral("products"),
                  QStringLiteral("/products"),
                  QStringLiteral("name"),
                  {},
                  [](AppProviders& p, int i) {
                      // The number keeps the names apart, so i = 3 adds "Tea 3". Name is the
                      // compared field, which lets a mix-up between two rows show.
                      runTask(p.product().addProduct(test_support::newShopProduct(QStringLiteral("Tea %1").arg(i))));
                  },
                  [](AppProviders& p, qint64 id) {
                      // Works on a copy of the stored product and changes the name alone, so the
                      // update sends the other fields as they were. The id must belong to a known
                      // product, because the lookup is dereferenced.
                      Product product = *p.product().productWithId(id);
                      product.name = QStringLiteral("Green tea");
                      runTask(p.product().updateProduct(product));
                  },
                  [](AppProviders& p, qint64 id) {
                      runTask(p.product().deleteProduct(id));
                  }};
    } else if (name == QLatin1String("customers")) {
        family = {QStringLiteral("customers"),
                  QStringLiteral("customers"),
                  QStringLiteral("/customers"),
                  QStringLiteral("firstName"),
                  {},
                  [](AppProviders& p, int i) {
                      Customer customer;
                      customer.firstName = QStringLiteral("Customer%1").arg(i);
                      customer.lastName = QStringLiteral("Ali");
                      // Name and phone both carry the number: i = 7 gives "Customer7" and "03217".
                      customer.phone = QStringLiteral("0321%1").arg(i);
                      customer.status = true;
                      customer.createdOn = QDateTime::currentDateTime();
                      runTask(p.customer().addCustomer(customer));
                  },
                  [](AppProviders& p, qint64 id) {
                      // The current row is read from the local service, but the change goes
                      // through the provider like the other writes of this family.
                      Customer customer = *LocalCustomerService::instance().getCustomerById(id);
                      customer.firstName = QStringLiteral("Renamed");
                      runTask(p.customer().updateCustomer(customer));
                  },
                  [](AppProviders& p, qint64 id) {
                      runTask(p.customer().deleteCustomer(id));
                  }};
    } else if (name == QLatin1String("suppliers")) {
        family = {QStringLiteral("suppliers"),
                  QStringLiteral("suppliers"),
                  QStringLiteral("/suppliers"),
                  QStringLiteral("firstName"),
                  {},
                  [](AppProviders& p, int i) { addSupplier(p, QStringLiteral("Supplier%1").arg(i)); },
                  [](AppProviders& p, qint64 id) {
                      // The supplier is searched for in the provider's list, and the loop variable
                      // is a copy, so the list changes only through updateSupplier. An id that is
                      // not in the list leads to no update and no error.
                      for (Supplier supplier : p.supplier().suppliers()) {
                          if (supplier.id == id) {
                              supplier.firstName = QStringLiteral("Renamed");
                              runTask(p.supplier().updateSupplier(supplier));
                          }
                      }
                  },
                  [](AppProviders& p, qint64 id) {
                      runTask(p.supplier().deleteSupplier(id));
                  }};
    } else if (name == QLatin1String("employees")) {
        family = {QStringLiteral("employees"),
                  QStringLiteral("employees"),
                  QStringLiteral("/employees"),
                  QStringLiteral("firstName"),
                  {},
                  [](AppProviders& p, int i) {
                      Employee employee;
                      employee.firstName = QStringLiteral("Worker%1").arg(i);
                      employee.lastName = QStringLiteral("Khan");
                      employee.contactNumber = QStringLiteral("0311%1").arg(i);
                      // The employee code carries the number as well, so i = 2 gives "Worker2",
                      // "03112" and "E-2", and no two workers of a run share a name, number or
                      // code.
                      employee.empCode = QStringLiteral("E-%1").arg(i);
                      runTask(p.employee().addEmployee(employee));
                  },
                  [](AppProviders& p, qint64 id) {
                      // Same search by id as for suppliers: only the first name of the copy
                      // changes, and an unknown id does nothing.
                      for (Employee employee : p.employee().employees()) {
                          if (employee.id == id) {
                              employee.firstName = QStringLiteral("Renamed");
                              runTask(p.employee().updateEmployee(employee));
                          }
                      }
                  },
                  [](AppProviders& p, qint64 id) {
                      runTask(p.employee().deleteEmployee(id));
                  }};
    } else if (name == QLatin1String("digital accounts")) {
        // The server route differs from the table and collection name here, so the three strings
        // can't be derived from one another.
        family = {QStringLiteral("digital_accounts"),
                  QStringLiteral("digital_accounts"),
                  QStringLiteral("/finance/accounts"),
                  QStringLiteral("accountTitle"),
                  {},
                  [](AppProviders& p, int i) {
                      // For i = 4 this adds the title "Title 4" with the number "004". The opening
                      // amount is the same for each account, and only the title is compared.
                      runTask(p.digitalBanking().addAccount(
                          QStringLiteral("Bank"), QStringLiteral("Title %1").arg(i),
                          QStringLiteral("00%1").arg(i), Money::fromWhole(500)));
                  },
                  [](AppProviders& p, qint64 id) {
                      DigitalAccount account = *p.digitalBanking().accountById(id);
                      account.accountTitle = QStringLiteral("Renamed");
                      runTask(p.digitalBanking().updateAccount(account));
                  },
                  [](AppProviders& p, qint64 id) {
                      runTask(p.digitalBanking().deleteAccount(id));
                  }};
    } else if (name == QLatin1String("digital transactions")) {
        // Transfers need an account to belong to, so prepare adds one. Rows of this family are
        // only added, which is why the edit and remove places stay empty.
        family = {QStringLiteral("digital_transactions"),
                  QStringLiteral("digital_transactions"),
                  QStringLiteral("/finance/digital-transactions"),
                  QStringLiteral("createdOn"),
                  [](AppProviders& p) { addAccount(p); },
                  [](AppProviders&, int i) {
                      DigitalTransaction transfer;
                      // Picks the account that prepare added, so the family depends on that
                      // account being the first in the table.
                      transfer.accountId = firstId(QStringLiteral("digital_accounts"));
                      transfer.type = QStringLiteral("Cash In");
                      transfer.amount = Money::fromWhole(100 + i);
                      transfer.totalAmount = Money::fromWhole(100 + i);
                      // The creation time is the compared field, so it must differ between rows.
                      // Adding i seconds to the same time yesterday keeps transfers apart even
                      // when they are made within one second, and still in the past for small
                      // numbers.
                      transfer.createdOn = QDateTime::currentDateTime().addDays(-1).addSecs(i);
                      // Goes straight to the local service, without a provider and without
                      // runTask, unlike most other add functions here.
                      LocalDigitalBankingService::instance().processTransaction(transfer);
                  },
                  {},
                  {}};
    } else if (name == QLatin1String("SIM packages")) {
        // Packages can be added and deleted but not edited, so only the edit place is empty.
        family = {QStringLiteral("sim_packages"),
                  QStringLiteral("sim_packages"),
                  QStringLiteral("/finance/sim-packages"),
                  QStringLiteral("name"),
                  {},
                  [](AppProviders& p, int i) {
                      runTask(p.serviceModule().addPackage(QStringLiteral("Bundle %1").arg(i), std::nullopt,
                                                           Money::fromWhole(50 + i)));
                  },
                  {},
                  [](AppProviders& p, qint64 id) {
                      runTask(p.serviceModule().deletePackage(id));
                  }};
    } else if (name == QLatin1String("stock movements")) {
        // The restocked product is made in prepare, so its own creation is sent while the server
        // is whole and the faults fall on the movements.
        family = {
            QStringLiteral("stock_movements"),
            QStringLiteral("stock_movements"),
            QStringLiteral("/stock-movements"),
            QStringLiteral("change"),
            [](AppProviders& p) { runTask(p.product().addProduct(test_support::newShopProduct(QStringLiteral("Sugar")))); },
            [](AppProviders& p, int i) {
                // The quantity grows with the number, so i = 1 restocks 6 and i = 2 restocks 7,
                // which gives each movement its own value in the compared field.
                runTask(p.product().restockProduct(firstId(QStringLiteral("products")), 5 + i));
            },
            {},
            {}};
    } else if (name == QLatin1String("supplier payments")) {
        // The route keeps {id} as literal text, because the supplier does not exist yet when the
        // family is built. The compared field is empty, so payments are matched by their ids
        // alone.
        family = {QStringLiteral("supplier_payments"),
                  QStringLiteral("supplier_payments"),
                  QStringLiteral("/suppliers/{id}/payments"),
                  QString(),
                  [](AppProviders& p) { addSupplier(p, QStringLiteral("Ledger")); },
                  [](AppProviders& p, int i) {
                      SupplierPayment payment;
                      // The supplier is the one prepare added. Its local id is used here, not a
                      // server id.
                      payment.supplierId = firstId(QStringLiteral("suppliers"));
                      payment.amount = Money::fromWhole(300 + i);
                      runTask(p.supplierLedger().addPayment(payment));
                  },
                  {},
                  {}};
    } else if (name == QLatin1String("labels")) {
        // The family's name differs from its table and collection, so code that needs the table
        // must take it from the struct and not from the name.
        family = {
            QStringLiteral("generated_barcodes"),
            QStringLiteral("generated_barcodes"),
            QStringLiteral("/barcodes/bulk"),
            QStringLiteral("barcodeValue"),
            [](AppProviders& p) { runTask(p.product().addProduct(test_support::newShopProduct(QStringLiteral("Rice")))); },
            [](AppProviders& p, int i) {
                // The barcode value is the compared field and ends in the number, so i = 4 gives
                // "8900004". All labels belong to the one product that prepare added.
                runTask(p.barcode().generateForProduct(*p.product().productWithId(firstId("products")),
                                                       QStringLiteral("890000%1").arg(i)));
            },
            {},
            [](AppProviders& p, qint64 id) {
                runTask(p.barcode().deleteBarcode(id));
            }};
    } else if (name == QLatin1String("purchases")) {
        family = {
            QStringLiteral("purchases"),
            QStringLiteral("purchases"),
            QStringLiteral("/purchases"),
            QStringLiteral("description"),
            [](AppProviders& p) { faultProduct(p, QStringLiteral("Flour")); },
            [](AppProviders& p, int i) {
                // The helper gets no provider, so entering the purchase and sending it are
                // separate steps here. For i = 2 it receives 3 and "PUR-2", so both values differ
                // from one purchase to the next.
                test_support::enterPurchase(QStringLiteral("Ali"),
                                            *p.product().productWithId(firstId(QStringLiteral("products"))),
                                            1 + i, QStringLiteral("PUR-%1").arg(i));
                runTask(p.purchase().syncUnsyncedPurchases()); // as the purchase list does after a save
            },
            [](AppProviders&, qint64 id) { test_support::editPurchase(id, 9, QStringLiteral("Recounted")); },
            [](AppProviders& p, qint64 id) {
                runTask(p.purchase().deletePurchase(id));
            }};
    } else if (name == QLatin1String("supplier returns")) {
        // A return names both a supplier and a product, so prepare adds one of each, and the add
        // function finds them again by the lowest ids.
        family = {QStringLiteral("supplier_returns"),
                  QStringLiteral("supplier_returns"),
                  QStringLiteral("/suppliers/{id}/returns"),
                  QStringLiteral("reference"),
                  [](AppProviders& p) {
                      addSupplier(p, QStringLiteral("Returns"));
                      faultProduct(p, QStringLiteral("Salt"));
                  },
                  [](AppProviders& p, int i) {
                      const Product salt = *p.product().productWithId(firstId(QStringLiteral("products")));
                      SupplierReturnItem line;
                      // The id is an optional that is filled only for a stored product, so the
                      // product is read back from the provider before the line is built.
                      line.productId = *salt.id;
                      line.productName = salt.name;
                      line.quantity = 1;
                      line.unitCost = Money::fromWhole(80);
                      SupplierReturn back;
                      back.supplierId = firstId(QStringLiteral("suppliers"));
                      back.reference = QStringLiteral("RET-%1").arg(i);
                      // Matches the single line, 1 piece at 80. Changing the quantity or the cost
                      // above means changing this total too.
                      back.totalAmount = Money::fromWhole(80);
                      back.items = {line};
                      runTask(p.supplierLedger().addReturn(back));
                  },
                  {},
                  {}};
    } else if (name == QLatin1String("supplier credit notes")) {
        // Like a return, a credit note hangs on the prepared supplier, but it needs no product.
        // The reference is compared, "CN-1" for i = 1, and the amount of 151 differs per note as
        // well.
        family = {QStringLiteral("supplier_credit_notes"),
                  QStringLiteral("supplier_credit_notes"),
                  QStringLiteral("/suppliers/{id}/credit-notes"),
                  QStringLiteral("reference"),
                  [](AppProviders& p) { addSupplier(p, QStringLiteral("Credit")); },
                  [](AppProviders& p, int i) {
                      SupplierCreditNote note;
                      note.supplierId = firstId(QStringLiteral("suppliers"));
                      note.amount = Money::fromWhole(150 + i);
                      note.reference = QStringLiteral("CN-%1").arg(i);
                      runTask(p.supplierLedger().addCreditNote(note));
                  },
                  {},
                  {}};
    } else if (name == QLatin1String("settings")) {
        // Adding and editing both overwrite the same shop name: "Corner Shop 2" after add with i =
        // 2, then plain "Corner Shop" after an edit. The edit ignores the id it is given, and
        // there is nothing to remove.
        family = {QStringLiteral("settings"),
                  QStringLiteral("settings"),
                  QStringLiteral("/settings/business"),
                  QStringLiteral("companyName"),
                  {},
                  [](AppProviders& p, int i) { nameTheShop(p, QStringLiteral("Corner Shop %1").arg(i)); },
                  [](AppProviders& p, qint64) { nameTheShop(p, QStringLiteral("Corner Shop")); },
                  {}};
        // Set after the braces because the list above ends at remove. It tells the run not to look
        // for a server id on this row.
        family.single = true;
    } else if (name == QLatin1String("users")) {
        // Only a sub-user's rights travel after its registration.
        family = {
            QStringLiteral("users"),
            QString(),
            QStringLiteral("/auth/register"),
            QStringLiteral("rights"),
            {},
            [](AppProviders& p, int i) {
                User clerk;
                clerk.name = QStringLiteral("Clerk %1").arg(i);
                clerk.email =
                    QStringLiteral("clerk%1.%2@shop.test").arg(i).arg(*p.user().currentUser()->serverId);
                clerk.password = QStringLiteral("clerk-pass1");
                // Any role but owner keeps the clerk inside the family's row filter.
                clerk.role = QStringLiteral("staff");
                clerk.createdOn = QDateTime::currentDateTime();
                // The clerk starts with view only, so that the edit below, which grants view and
                // edit, changes the compared text from "view" to "view edit".
                runTask(p.userAdministration().createSubUserWithPermissions(productRights(false), clerk));
            },
            [](AppProviders& p, qint64 id) {
                // The user is passed on just as it is stored. Only the rights matrix changes.
                runTask(p.userAdministration().updateSubUserWithPermissions(productRights(true),
                                                              *LocalUserService::instance().getUserById(id)));
            },
            [](AppProviders& p, qint64 id) {
                runTask(p.userAdministration().deleteUser(id));
            }};
        // The signed-in owner sits in the same table, so without this filter its row would count
        // as a clerk. The collection name is empty because serverRows gathers the server's side,
        // and localValue and serverRows must keep giving the same wording for the comparison to
        // hold.
        family.only = QStringLiteral("role <> 'owner'");
        family.signIn = signInOwner;
        family.serverRows = subUserAccounts;
        family.localValue = localProductRights;
    }
    return family;
}

} // namespace

// Builds a new family on each call, so a caller may change its copy without affecting others.
FaultFamily FaultFamily::named(const QString& name) {
    return familyOf(name);
}

// These strings must match the branches of familyOf letter for letter, capitals included. A name
// listed here without a branch would give a family with an empty table. The list is built once, so
// the returned reference stays valid.
const QStringList& FaultFamily::names() {
    static const QStringList every{QStringLiteral("products"),
                                   QStringLiteral("customers"),
                                   QStringLiteral("suppliers"),
                                   QStringLiteral("employees"),
                                   QStringLiteral("digital accounts"),
                                   QStringLiteral("digital transactions"),
                                   QStringLiteral("SIM packages"),
                                   QStringLiteral("stock movements"),
                                   QStringLiteral("supplier payments"),
                                   QStringLiteral("labels"),
                                   QStringLiteral("purchases"),
                                   QStringLiteral("supplier returns"),
                                   QStringLiteral("supplier credit notes"),
                                   QStringLiteral("settings"),
                                   QStringLiteral("users")};
    return every;
}
