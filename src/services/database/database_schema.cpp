#include "services/database/database_schema.h"

#include "core/shell/app_error.h"
#include "services/database/family_tables.h"
#include "services/database/order_figures_index.h"
#include "services/database/order_lines_table.h"

#include <QDebug>
#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <optional>

namespace {
const QHash<QString, QString>& columnDefinitions() {
    static const QHash<QString, QString> definitions{
        // The e-mail is unique among the accounts that have one (usersEmailIndex): a sub-user known by
        // its username alone has the empty text, and a shop may have any number of them.
        {QStringLiteral("users"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  parentId INTEGER,
  name TEXT NOT NULL,
  username TEXT UNIQUE,
  email TEXT NOT NULL,
  password TEXT NOT NULL,
  role TEXT NOT NULL DEFAULT 'staff',
  status INTEGER NOT NULL DEFAULT 1,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("categories"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  name TEXT UNIQUE NOT NULL,
  status INTEGER NOT NULL,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("products"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  name TEXT NOT NULL,
  sku TEXT UNIQUE NOT NULL,
  category TEXT NOT NULL,
  brand TEXT NOT NULL,
  purchasePrice REAL NOT NULL,
  salePrice REAL NOT NULL,
  margin REAL,
  unit TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  createdBy TEXT NOT NULL,
  description TEXT,
  discountValue REAL,
  quantityAlert INTEGER NOT NULL,
  productType TEXT NOT NULL,
  status INTEGER NOT NULL,
  imagePath TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("customers"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  firstName TEXT,
  lastName TEXT,
  email TEXT UNIQUE,
  phone TEXT,
  address TEXT,
  city TEXT,
  state TEXT,
  country TEXT,
  postalCode TEXT,
  status INTEGER NOT NULL,
  imagePath TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("suppliers"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  firstName TEXT,
  lastName TEXT,
  email TEXT UNIQUE,
  phone TEXT,
  address TEXT,
  city TEXT,
  state TEXT,
  country TEXT,
  postalCode TEXT,
  status INTEGER,
  imagePath TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("employees"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  firstName TEXT,
  lastName TEXT,
  email TEXT UNIQUE,
  contactNumber TEXT,
  empCode TEXT UNIQUE,
  dateOfBirth TEXT,
  gender TEXT,
  nationality TEXT,
  joiningDate TEXT,
  shift TEXT,
  department TEXT,
  designation TEXT,
  bloodGroup TEXT,
  about TEXT,
  address TEXT,
  country TEXT,
  state TEXT,
  city TEXT,
  zipcode TEXT,
  emergencyContact1 TEXT,
  emergencyRelation1 TEXT,
  emergencyName1 TEXT,
  emergencyContact2 TEXT,
  emergencyRelation2 TEXT,
  emergencyName2 TEXT,
  bankName TEXT,
  accountNumber TEXT,
  ifsc TEXT,
  branch TEXT,
  profileImagePath TEXT,
  status INTEGER NOT NULL,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("purchases"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  supplierId INTEGER NOT NULL,
  supplierName TEXT,
  purchaseDate TEXT,
  reference TEXT UNIQUE,
  orderTax REAL,
  discount REAL,
  shipping REAL,
  status TEXT,
  paymentStatus TEXT,
  description TEXT,
  subtotal REAL,
  totalAmount REAL,
  paidAmount REAL,
  dueAmount REAL,
  status_ INTEGER NOT NULL,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("purchase_items"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  purchaseId INTEGER NOT NULL,
  productId INTEGER NOT NULL,
  productName TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  purchasePrice REAL NOT NULL,
  discount REAL NOT NULL,
  taxPercentage REAL NOT NULL,
  taxAmount REAL NOT NULL,
  unitCost REAL NOT NULL,
  totalCost REAL NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("orders"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  userId INTEGER,
  orderNumber TEXT UNIQUE NOT NULL,
  customerId INTEGER,
  customerName TEXT,
  items TEXT NOT NULL,
  subtotal REAL NOT NULL,
  shipping REAL NOT NULL,
  tax REAL NOT NULL,
  discount REAL NOT NULL,
  roundoff REAL NOT NULL,
  totalAmount REAL NOT NULL,
  cashReceived REAL NOT NULL DEFAULT 0,
  changeAmount REAL NOT NULL DEFAULT 0,
  paymentMethod TEXT NOT NULL,
  status TEXT NOT NULL,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("settings"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  companyName TEXT,
  logoPath TEXT,
  tagline TEXT,
  phone TEXT,
  whatsapp TEXT,
  email TEXT,
  website TEXT,
  address TEXT,
  ntn TEXT,
  printerType TEXT,
  showLogo INTEGER,
  showAddress INTEGER,
  showPhone INTEGER,
  showTaxBreakdown INTEGER,
  footerMessage TEXT,
  currency TEXT,
  currencyPosition TEXT,
  taxPercent REAL,
  enableTax INTEGER,
  rounding TEXT,
  posPin TEXT,
  updatedOn TEXT,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("shifts"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  userId INTEGER NOT NULL,
  userName TEXT NOT NULL,
  cashInHand REAL NOT NULL DEFAULT 0,
  startTime TEXT NOT NULL,
  endTime TEXT,
  totalSales REAL NOT NULL DEFAULT 0,
  totalOrders INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'active',
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("generated_barcodes"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  productId INTEGER,
  productName TEXT,
  sku TEXT,
  barcodeValue TEXT,
  barcodeFormat TEXT,
  price REAL,
  companyName TEXT,
  sequenceNumber INTEGER,
  quantity INTEGER,
  paperSize TEXT,
  generatedAt TEXT,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("permissions"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  ownerId INTEGER NOT NULL,
  subUserId INTEGER NOT NULL,
  module TEXT NOT NULL,
  canView INTEGER DEFAULT 0,
  canAdd INTEGER DEFAULT 0,
  canEdit INTEGER DEFAULT 0,
  canDelete INTEGER DEFAULT 0,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("sims"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  name TEXT NOT NULL,
  number TEXT,
  balance REAL DEFAULT 0,
  loadAmount REAL DEFAULT 0,
  salePrice REAL DEFAULT 0,
  margin REAL DEFAULT 0,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("service_transactions"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  simId INTEGER NOT NULL,
  type TEXT NOT NULL,
  category TEXT NOT NULL,
  amount REAL NOT NULL,
  packageId INTEGER,
  description TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("sim_packages"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  name TEXT NOT NULL,
  price REAL NOT NULL,
  description TEXT,
  simId INTEGER,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("digital_accounts"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  bankName TEXT NOT NULL,
  accountTitle TEXT NOT NULL,
  accountNumber TEXT NOT NULL,
  balance REAL DEFAULT 0,
  status INTEGER DEFAULT 1,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("digital_transactions"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  accountId INTEGER NOT NULL,
  type TEXT NOT NULL,
  amount REAL NOT NULL,
  fee REAL DEFAULT 0,
  totalAmount REAL NOT NULL,
  customerPhone TEXT,
  description TEXT,
  paymentMode TEXT,
  feePaymentMethod TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("cash_transactions"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  type TEXT NOT NULL,
  amount REAL NOT NULL,
  note TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER DEFAULT 0
)")},
        {QStringLiteral("held_carts"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  label TEXT,
  customerId INTEGER,
  customerName TEXT,
  cartJson TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0,
  itemCount INTEGER NOT NULL DEFAULT 0,
  createdOn TEXT NOT NULL
)")},
        {QStringLiteral("pending_deletes"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity TEXT NOT NULL,
  serverId INTEGER NOT NULL,
  createdOn TEXT NOT NULL
)")},
        {QStringLiteral("stock_movements"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  productId INTEGER NOT NULL,
  change INTEGER NOT NULL,
  reason TEXT NOT NULL,
  refId INTEGER,
  note TEXT,
  createdAt TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0,
  productServerId INTEGER,
  productName TEXT
)")},
        {QStringLiteral("supplier_payments"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  supplierId INTEGER NOT NULL,
  purchaseId INTEGER,
  amount REAL NOT NULL DEFAULT 0,
  paymentDate TEXT NOT NULL,
  method TEXT NOT NULL DEFAULT 'Cash',
  reference TEXT,
  note TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("supplier_credit_notes"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  supplierId INTEGER NOT NULL,
  returnId INTEGER,
  amount REAL NOT NULL DEFAULT 0,
  noteDate TEXT NOT NULL,
  reason TEXT,
  reference TEXT,
  status TEXT NOT NULL DEFAULT 'Open',
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("supplier_returns"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serverId INTEGER,
  supplierId INTEGER NOT NULL,
  purchaseId INTEGER,
  reference TEXT,
  returnDate TEXT NOT NULL,
  totalAmount REAL NOT NULL DEFAULT 0,
  settlement TEXT NOT NULL DEFAULT 'credit_note',
  status TEXT NOT NULL DEFAULT 'Completed',
  note TEXT,
  createdOn TEXT NOT NULL,
  isSynced INTEGER NOT NULL DEFAULT 0
)")},
        {QStringLiteral("supplier_return_items"), QStringLiteral(R"(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  returnId INTEGER NOT NULL,
  productId INTEGER NOT NULL,
  productName TEXT,
  quantity INTEGER NOT NULL DEFAULT 0,
  unitCost REAL NOT NULL DEFAULT 0,
  totalCost REAL NOT NULL DEFAULT 0
)")},
        // The key a row's create goes under when it is not the one made of the row itself (a new one
        // after the server refused the create), and what the create sent under it, so that a create
        // whose answer was lost goes again as it went; the server's reason when it refused the create.
        {QStringLiteral("request_keys"), QStringLiteral(R"(
  tableName TEXT NOT NULL,
  localId INTEGER NOT NULL,
  createdOn TEXT NOT NULL,
  requestKey TEXT NOT NULL,
  sentContent TEXT,
  refusal TEXT,
  PRIMARY KEY (tableName, localId)
)")},
        // A product sold while the server held it as it is stored here: what the server holds of it
        // (the fields its update sends, with the stock before the sale), kept from that sale until the
        // product is marked sent again, so that a push can tell the stock its sales lowered from any
        // other change.
        {QStringLiteral("product_sale_bases"), QStringLiteral(R"(
  productId INTEGER PRIMARY KEY NOT NULL,
  serverId INTEGER,
  name TEXT,
  sku TEXT,
  category TEXT,
  brand TEXT,
  purchasePrice REAL,
  salePrice REAL,
  margin REAL,
  unit TEXT,
  quantity INTEGER,
  description TEXT,
  discountValue REAL,
  quantityAlert INTEGER,
  productType TEXT,
  status INTEGER
)")},
        // The program's own facts about this file, one value per name (the shop it belongs to).
        {QStringLiteral("app_meta"), QStringLiteral(R"(
  name TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL
)")},
    };
    return definitions;
}

// The four tables of the supplier ledger, as its family lists them.
const QStringList& supplierLedgerTables() {
    static const QStringList tables = FamilyTables::tablesOf(QStringLiteral("supplier ledger"));
    return tables;
}

// An index only speeds reads up: one that cannot be made is logged with its statement and cause (a
// read it serves scans its table meanwhile), and the open goes on.
void makeIndex(SQLite::Database& db, const QString& statement) {
    try {
        db.exec(statement.toStdString());
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Index not made (%1): %2").arg(statement, AppError::messageOf(error));
    }
}

void run(SQLite::Database& db, const QString& sql) {
    db.exec(sql.toStdString());
}

// The e-mail's uniqueness, for the accounts that have one.
const QString usersEmailIndex =
    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_users_email ON users(email) WHERE email <> ''");

// Whether the users table itself makes every e-mail unique, the empty one too (files of earlier
// builds): a second account known by its username alone cannot be stored there.
bool usersTableKeysTheEmail(SQLite::Database& db) {
    SQLite::Statement indexes(db, "PRAGMA index_list(users)");
    while (indexes.executeStep()) {
        if (indexes.getColumn("unique").getInt() != 1 || indexes.getColumn("origin").getString() != "u") {
            continue;
        }
        SQLite::Statement columns(db, "PRAGMA index_info(\"" + indexes.getColumn("name").getString() + "\")");
        QStringList names;
        while (columns.executeStep()) {
            names.append(QString::fromStdString(columns.getColumn("name").getString()));
        }
        if (names == QStringList{QStringLiteral("email")}) {
            return true;
        }
    }
    return false;
}

QStringList columnNames(SQLite::Database& db, const QString& table) {
    QStringList names;
    SQLite::Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
    while (info.executeStep()) {
        names.append(QString::fromStdString(info.getColumn("name").getString()));
    }
    return names;
}

// A users table of an earlier build is rebuilt without the table-wide uniqueness of the e-mail, in
// one transaction, keeping every row, its local id and the table's next id (ids of deleted accounts
// are not given again). The e-mail stays unique among the accounts that have one.
void allowUsersWithoutEmail(SQLite::Database& db) {
    if (!usersTableKeysTheEmail(db)) {
        return;
    }
    SQLite::Transaction transaction(db);
    std::optional<qint64> sequence;
    {
        SQLite::Statement query(db, "SELECT seq FROM sqlite_sequence WHERE name = 'users'");
        if (query.executeStep()) {
            sequence = query.getColumn(0).getInt64();
        }
    }
    run(db, QStringLiteral("CREATE TABLE users_rebuilt (%1)").arg(columnDefinitions().value(QStringLiteral("users"))));
    QStringList kept;
    const QStringList old = columnNames(db, QStringLiteral("users"));
    for (const QString& column : columnNames(db, QStringLiteral("users_rebuilt"))) {
        if (old.contains(column)) {
            kept.append(QLatin1Char('"') + column + QLatin1Char('"'));
        }
    }
    const QString list = kept.join(QStringLiteral(", "));
    run(db, QStringLiteral("INSERT INTO users_rebuilt (%1) SELECT %1 FROM users ORDER BY id").arg(list));
    run(db, QStringLiteral("DROP TABLE users"));
    run(db, QStringLiteral("ALTER TABLE users_rebuilt RENAME TO users"));
    if (sequence) {
        SQLite::Statement update(db, "UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'users'");
        update.bind(1, static_cast<int64_t>(*sequence));
        if (update.exec() == 0) {
            SQLite::Statement insert(db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('users', ?)");
            insert.bind(1, static_cast<int64_t>(*sequence));
            insert.exec();
        }
    }
    run(db, usersEmailIndex);
    transaction.commit();
    qInfo().noquote() << "Users table rebuilt: accounts without an e-mail may now be more than one";
}
} // namespace

const QStringList& DatabaseSchema::createdTables() {
    static const QStringList tables{
        QStringLiteral("users"),          QStringLiteral("categories"),        QStringLiteral("products"),
        QStringLiteral("customers"),      QStringLiteral("suppliers"),         QStringLiteral("employees"),
        QStringLiteral("purchases"),      QStringLiteral("purchase_items"),    QStringLiteral("orders"),
        QStringLiteral("settings"),       QStringLiteral("shifts"),            QStringLiteral("generated_barcodes"),
        QStringLiteral("permissions"),    QStringLiteral("sims"),              QStringLiteral("service_transactions"),
        QStringLiteral("sim_packages"),   QStringLiteral("digital_accounts"),  QStringLiteral("digital_transactions"),
        QStringLiteral("cash_transactions")};
    return tables;
}

const QStringList& DatabaseSchema::additiveTables() {
    static const QStringList tables =
        QStringList{QStringLiteral("held_carts"), QStringLiteral("pending_deletes"),
                    QStringLiteral("stock_movements")} +
        supplierLedgerTables() + QStringList{QStringLiteral("app_meta"), QStringLiteral("request_keys"),
                                             QStringLiteral("product_sale_bases")};
    return tables;
}

const QStringList& DatabaseSchema::allTables() {
    static const QStringList tables{
        QStringLiteral("users"),
        QStringLiteral("categories"),
        QStringLiteral("products"),
        QStringLiteral("customers"),
        QStringLiteral("suppliers"),
        QStringLiteral("employees"),
        QStringLiteral("purchases"),
        QStringLiteral("purchase_items"),
        QStringLiteral("order_lines"),
        QStringLiteral("orders"),
        QStringLiteral("settings"),
        QStringLiteral("shifts"),
        QStringLiteral("generated_barcodes"),
        QStringLiteral("permissions"),
        QStringLiteral("sims"),
        QStringLiteral("service_transactions"),
        QStringLiteral("sim_packages"),
        QStringLiteral("digital_accounts"),
        QStringLiteral("digital_transactions"),
        QStringLiteral("cash_transactions"),
        QStringLiteral("stock_movements"),
        QStringLiteral("supplier_payments"),
        QStringLiteral("supplier_credit_notes"),
        QStringLiteral("supplier_returns"),
        QStringLiteral("supplier_return_items"),
        QStringLiteral("held_carts"),
        QStringLiteral("pending_deletes"),
        QStringLiteral("request_keys"),
        QStringLiteral("product_sale_bases")};
    return tables;
}

QString DatabaseSchema::columnsOf(const QString& table) {
    const auto found = columnDefinitions().constFind(table);
    if (found == columnDefinitions().cend()) {
        throw AppError(QStringLiteral("Unknown table: ") + table);
    }
    return *found;
}

QString DatabaseSchema::createStatement(const QString& table) {
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columnsOf(table));
}

QString DatabaseSchema::createIfNotExistsStatement(const QString& table) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, columnsOf(table));
}

void DatabaseSchema::createTables(SQLite::Database& db) {
    for (const QString& table : createdTables()) {
        run(db, createStatement(table));
    }
    // The reports' lines of the orders, kept by triggers from the first order on, and the index of
    // the orders' figures.
    OrderLinesTable::create(db);
    run(db, OrderFiguresIndex::createStatement());
    qInfo().noquote() << "Database initialized (v1 full + cash)";
}

void DatabaseSchema::createAdditiveTables(SQLite::Database& db) {
    // First: the rebuild drops the table's indexes, which the statements below make again. A failure
    // leaves the table as it was (only a second account without an e-mail is refused there).
    try {
        if (!columnNames(db, QStringLiteral("users")).isEmpty()) {
            allowUsersWithoutEmail(db);
            run(db, usersEmailIndex);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The users table keeps its earlier form: ") + QString::fromUtf8(error.what());
    }
    run(db, createIfNotExistsStatement(QStringLiteral("held_carts")));
    run(db, createIfNotExistsStatement(QStringLiteral("pending_deletes")));
    run(db, createIfNotExistsStatement(QStringLiteral("stock_movements")));
    // Files made before the stock journal was synchronised lack these two columns.
    addColumnIfMissing(db, QStringLiteral("stock_movements"), QStringLiteral("serverId"), QStringLiteral("INTEGER"));
    addColumnIfMissing(db, QStringLiteral("stock_movements"), QStringLiteral("isSynced"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // The server's id of a movement's product, kept when the product is deleted here before the
    // movement was sent, so that the movement still goes under it; empty for every other movement.
    addColumnIfMissing(db, QStringLiteral("stock_movements"), QStringLiteral("productServerId"),
                       QStringLiteral("INTEGER"));
    // The name of that product, kept with its server id: what waits under it is named by it.
    addColumnIfMissing(db, QStringLiteral("stock_movements"), QStringLiteral("productName"), QStringLiteral("TEXT"));
    // The cash counted when a shift was closed, kept until the server has the close; empty for a
    // shift closed without a count and for files made before it was kept.
    addColumnIfMissing(db, QStringLiteral("shifts"), QStringLiteral("closingCash"), QStringLiteral("REAL"));
    // The local user who recorded a cash entry or sold a transfer: it counts in that user's shift.
    // Empty for rows pulled from the server and for files made before it was kept.
    addColumnIfMissing(db, QStringLiteral("cash_transactions"), QStringLiteral("userId"),
                       QStringLiteral("INTEGER"));
    addColumnIfMissing(db, QStringLiteral("digital_transactions"), QStringLiteral("userId"),
                       QStringLiteral("INTEGER"));
    // The server's id of the supplier of a bill pulled before that supplier was stored here, kept
    // until the supplier arrives and the bill is put under it; empty for every other bill.
    addColumnIfMissing(db, QStringLiteral("purchases"), QStringLiteral("supplierServerId"),
                       QStringLiteral("INTEGER"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_stock_movements_product ON stock_movements(productId)"));
    for (const QString& table : supplierLedgerTables()) {
        run(db, createIfNotExistsStatement(table));
    }
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sup_pay_supplier ON supplier_payments(supplierId)"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sup_cn_supplier ON supplier_credit_notes(supplierId)"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sup_ret_supplier ON supplier_returns(supplierId)"));
    run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sup_ret_items_return ON supplier_return_items(returnId)"));
    run(db, createIfNotExistsStatement(QStringLiteral("app_meta")));
    run(db, createIfNotExistsStatement(QStringLiteral("request_keys")));
    // The server's reason when it refused a row's create, kept until it takes the row; files made
    // before it was kept lack it.
    addColumnIfMissing(db, QStringLiteral("request_keys"), QStringLiteral("refusal"), QStringLiteral("TEXT"));
    run(db, createIfNotExistsStatement(QStringLiteral("product_sale_bases")));
    // Lookups of the till and the sync button on a large shop: the scanner's barcode value, a product's
    // labels, a user's orders within a shift, the orders of a period, the few rows still to send
    // among many sent ones, a bill's lines and a supplier's bills, the products running low and the
    // products holding the server ids of this month's lines (the home dashboard). They only speed
    // reads up, so one that cannot be made (its table lacking in a file of a later version) is logged
    // and the open goes on.
    for (const char* index :
         {"CREATE INDEX IF NOT EXISTS idx_generated_barcodes_value ON generated_barcodes(barcodeValue)",
          "CREATE INDEX IF NOT EXISTS idx_generated_barcodes_product ON generated_barcodes(productId)",
          "CREATE INDEX IF NOT EXISTS idx_orders_user_created ON orders(userId, createdOn)",
          "CREATE INDEX IF NOT EXISTS idx_orders_created ON orders(createdOn)",
          "CREATE INDEX IF NOT EXISTS idx_products_stock ON products(quantity, quantityAlert)",
          "CREATE INDEX IF NOT EXISTS idx_products_server ON products(serverId) WHERE serverId IS NOT NULL",
          "CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_items(purchaseId)",
          "CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases(supplierId)",
          "CREATE INDEX IF NOT EXISTS idx_purchases_supplier_server ON purchases(supplierServerId) "
          "WHERE supplierServerId IS NOT NULL"}) {
        makeIndex(db, QString::fromLatin1(index));
    }
    // The count of rows still to send reads only those rows, on every table that is sent.
    for (const QString& table : FamilyTables::sentTables()) {
        makeIndex(db,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_unsynced ON %1(isSynced) WHERE isSynced = 0")
                      .arg(table));
    }
}

void DatabaseSchema::ensureStockMovementsTable(SQLite::Database& db) {
    run(db, createIfNotExistsStatement(QStringLiteral("stock_movements")));
}

void DatabaseSchema::ensureSupplierLedgerTables(SQLite::Database& db) {
    for (const QString& table : supplierLedgerTables()) {
        run(db, createIfNotExistsStatement(table));
    }
}

void DatabaseSchema::addColumnIfMissing(SQLite::Database& db, const QString& table, const QString& column,
                                        const QString& definition) {
    try {
        if (columnNames(db, table).contains(column)) {
            return;
        }
        run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
    } catch (const std::exception& error) {
        // A failed addition leaves the table as it is; the stores work with what is there.
        qWarning().noquote() << QStringLiteral("Column %1.%2 not added: %3")
                                    .arg(table, column, AppError::messageOf(error));
    }
}
