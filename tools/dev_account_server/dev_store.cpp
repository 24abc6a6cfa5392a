/*
 * Keeps the server's accounts, tokens, JSON rows and kept answers in one SQLite database. The
 * constructor must finish first: it starts libsodium, creates the tables, brings older ones up to
 * date and loads the signing secret that issueToken() uses. Accounts come back through
 * readAccount(), and a token leads to its account through the tokens table. Rows of the
 * collections share one table, told apart by owner and collection name. Batch elements reuse the
 * table of kept answers, so that one key stores one row.
 */
#include "dev_store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sodium.h>
#include <stdexcept>

namespace {
// The statement must stand on a row and have selected accountColumns, since values are fetched by
// column name.
DevAccount readAccount(SQLite::Statement& statement) {
    DevAccount account;
    account.id = statement.getColumn("id").getInt64();
    // A NULL parent leaves parentId unset, which is what makes the account an owner.
    if (!statement.getColumn("parent_id").isNull()) {
        account.parentId = statement.getColumn("parent_id").getInt64();
    }
    account.name = QString::fromUtf8(statement.getColumn("name").getText());
    // A NULL username or e-mail is read as an empty string, the reverse of how createAccount()
    // stores an empty one.
    account.username = QString::fromUtf8(statement.getColumn("username").getText());
    account.email = QString::fromUtf8(statement.getColumn("email").getText());
    account.role = QString::fromUtf8(statement.getColumn("role").getText());
    account.active = statement.getColumn("active").getInt() == 1;
    account.createdOn = QString::fromUtf8(statement.getColumn("created_on").getText());
    return account;
}

// The result is a zero-terminated text that carries the salt and cost settings along with the
// hash, so checkPassword() needs nothing else to verify against it.
QByteArray hashPassword(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // A development server: the cheapest setting keeps tests fast; the hash is still salted.
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0) {
        throw std::runtime_error("password hashing failed");
    }
    return QByteArray(hash);
}

// JWT segments use the URL alphabet without "=" padding.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Shared by the account queries, so a field added to readAccount() has to be added here too.
const char* accountColumns = "id, parent_id, name, username, email, role, active, created_on";

// The accounts table; a sub-user known by its username alone has no e-mail.
const char* accountsColumns = R"((
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id INTEGER,
  name TEXT NOT NULL,
  username TEXT,
  email TEXT UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  created_on TEXT NOT NULL))";

// A store file of an earlier version requires an e-mail of every account: its accounts table is
// rebuilt with the e-mail optional, keeping every account.
void allowAccountsWithoutEmail(SQLite::Database& db) {
    {
        // The inner block ends this query before the table is dropped; a statement still open on
        // the database could block the schema change.
        SQLite::Statement column(
            db, "SELECT \"notnull\" FROM pragma_table_info('accounts') WHERE name = 'email'");
        // No such column, or one that already accepts NULL, means there is nothing to rebuild, so
        // this can run at each start.
        if (!column.executeStep() || column.getColumn(0).getInt() == 0) {
            return;
        }
    }
    // Destroying the transaction before commit() rolls it back, so an exception on the way leaves
    // the old accounts table in place.
    SQLite::Transaction transaction(db);
    db.exec(std::string("CREATE TABLE accounts_rebuilt ") + accountsColumns);
    // Ids are copied as they are because tokens, records and parent_id refer to them.
    db.exec(R"(
INSERT INTO accounts_rebuilt (id, parent_id, name, username, email, password_hash, role, active, created_on)
  SELECT id, parent_id, name, username, email, password_hash, role, active, created_on FROM accounts;
DROP TABLE accounts;
ALTER TABLE accounts_rebuilt RENAME TO accounts;
)");
    transaction.commit();
}
// A store file of an earlier version kept answers without what their request asked.
void addFingerprintColumn(SQLite::Database& db) {
    SQLite::Statement column(db, "SELECT COUNT(*) FROM pragma_table_info('idempotent_answers') "
                                 "WHERE name = 'fingerprint'");
    // SQLite accepts a new NOT NULL column only with a non-null default; answers already kept get
    // the empty fingerprint.
    if (column.executeStep() && column.getColumn(0).getInt() == 0) {
        db.exec("ALTER TABLE idempotent_answers ADD COLUMN fingerprint TEXT NOT NULL DEFAULT ''");
    }
}
} // namespace

DevStore::DevStore(const QString& path)
    : _db(std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)) {
    // A return of 1 means libsodium was already started, so only a negative value is a failure.
    // This comes before the random bytes and password hashing that depend on it.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not start");
    }
    _db->exec("PRAGMA journal_mode = WAL");
    _db->exec(std::string("CREATE TABLE IF NOT EXISTS accounts ") + accountsColumns);
    _db->exec(R"(
CREATE TABLE IF NOT EXISTS tokens (
  token TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  superseded INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS records (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER NOT NULL,
  collection TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_by_owner ON records(owner_id, collection);
CREATE TABLE IF NOT EXISTS server_secret (value BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS idempotent_answers (
  owner_id INTEGER NOT NULL,
  method TEXT NOT NULL,
  path TEXT NOT NULL,
  idempotency_key TEXT NOT NULL,
  status INTEGER NOT NULL,
  content_type TEXT NOT NULL,
  body BLOB NOT NULL,
  fingerprint TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (owner_id, method, path, idempotency_key));
)");
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so older layouts are changed
    // here, once the tables are sure to exist.
    allowAccountsWithoutEmail(*_db);
    addFingerprintColumn(*_db);
    SQLite::Statement secret(*_db, "SELECT value FROM server_secret LIMIT 1");
    // The secret is made once per database and read back later, so a restart on the same file
    // keeps signing with the same key.
    if (secret.executeStep()) {
        const auto column = secret.getColumn(0);
        _secret = QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    } else {
        _secret.resize(32);
        randombytes_buf(_secret.data(), static_cast<size_t>(_secret.size()));
        SQLite::Statement insert(*_db, "INSERT INTO server_secret (value) VALUES (?)");
        insert.bind(1, _secret.constData(), static_cast<int>(_secret.size()));
        insert.exec();
    }
}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the full
// type to delete it.
DevStore::~DevStore() = default;

// Local time with milliseconds and no zone offset.
QString DevStore::now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

DevAccount DevStore::createAccount(const NewAccount& account) {
    SQLite::Statement insert(*_db, "INSERT INTO accounts (parent_id, name, username, email, password_hash, role, "
                                   "created_on) VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (account.parentId) {
        insert.bind(1, static_cast<int64_t>(*account.parentId));
    } else {
        // Binding an index without a value stores NULL.
        insert.bind(1);
    }
    insert.bind(2, account.name.toStdString());
    if (account.username.isEmpty()) {
        insert.bind(3);
    } else {
        insert.bind(3, account.username.toStdString());
    }
    // A sub-user known by its username alone has no e-mail (NULL: many of them may exist).
    if (account.email.trimmed().isEmpty()) {
        insert.bind(4);
    } else {
        // Stored trimmed and in lower case, the same form the lookups bring their input to.
        insert.bind(4, account.email.trimmed().toLower().toStdString());
    }
    insert.bind(5, hashPassword(account.password).toStdString());
    insert.bind(6, account.role.toStdString());
    insert.bind(7, now().toStdString());
    insert.exec();
    // The row was just inserted, so the lookup finds it; reading it back also picks up the active
    // default set by the table.
    return *accountById(_db->getLastInsertRowid());
}

std::optional<DevAccount> DevStore::accountById(qint64 id) {
    SQLite::Statement query(*_db, std::string("SELECT ") + accountColumns + " FROM accounts WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return readAccount(query);
}

std::optional<DevAccount> DevStore::accountByEmail(const QString& email) {
    // A blank address belongs to nobody, so emailTaken() reports false for it and accounts without
    // an e-mail do not clash.
    if (email.trimmed().isEmpty()) {
        return std::nullopt;
    }
    SQLite::Statement query(*_db, std::string("SELECT ") + accountColumns + " FROM accounts WHERE email = ?");
    query.bind(1, email.trimmed().toLower().toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return readAccount(query);
}

// The e-mail is compared in lower case, the username as typed apart from outer spaces: " Ann " is
// tried as e-mail "ann" and as username "Ann". If both columns match different accounts, the
// lowest id wins.
std::optional<DevAccount> DevStore::accountByLogin(const QString& emailOrUsername) {
    SQLite::Statement query(*_db, std::string("SELECT ") + accountColumns +
                                      " FROM accounts WHERE email = ? OR username = ? ORDER BY id LIMIT 1");
    query.bind(1, emailOrUsername.trimmed().toLower().toStdString());
    query.bind(2, emailOrUsername.trimmed().toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return readAccount(query);
}

bool DevStore::emailTaken(const QString& email) {
    return accountByEmail(email).has_value();
}

bool DevStore::usernameTaken(const QString& username) {
    if (username.isEmpty()) {
        return false;
    }
    SQLite::Statement query(*_db, "SELECT 1 FROM accounts WHERE username = ?");
    query.bind(1, username.toStdString());
    return query.executeStep();
}

// An unknown account gives the same false as a wrong password.
bool DevStore::checkPassword(qint64 accountId, const QString& password) {
    SQLite::Statement query(*_db, "SELECT password_hash FROM accounts WHERE id = ?");
    query.bind(1, static_cast<int64_t>(accountId));
    if (!query.executeStep()) {
        return false;
    }
    const std::string hash = query.getColumn(0).getString();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.c_str(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) ==
           0;
}

// Replaces the hash alone; tokens already issued stay until revokeTokensOf() or supersedeToken()
// is called.
void DevStore::setPassword(qint64 accountId, const QString& password) {
    SQLite::Statement update(*_db, "UPDATE accounts SET password_hash = ? WHERE id = ?");
    update.bind(1, hashPassword(password).toStdString());
    update.bind(2, static_cast<int64_t>(accountId));
    update.exec();
}

void DevStore::setActive(qint64 accountId, bool active) {
    SQLite::Statement update(*_db, "UPDATE accounts SET active = ? WHERE id = ?");
    update.bind(1, active ? 1 : 0);
    update.bind(2, static_cast<int64_t>(accountId));
    update.exec();
}

// Expects the owner's id. Given a sub-user's id, it would return that sub-user and whatever
// accounts name it as parent.
QList<DevAccount> DevStore::accountsOfShop(qint64 ownerId) {
    SQLite::Statement query(*_db, std::string("SELECT ") + accountColumns +
                                      " FROM accounts WHERE id = ? OR parent_id = ? ORDER BY id");
    query.bind(1, static_cast<int64_t>(ownerId));
    query.bind(2, static_cast<int64_t>(ownerId));
    QList<DevAccount> accounts;
    while (query.executeStep()) {
        accounts.append(readAccount(query));
    }
    return accounts;
}

// Builds header.payload.signature and records it in the tokens table, where later checks look it
// up. With the default lifetime, "exp" lies 7 * 24 * 3600 = 604800 seconds ahead.
QString DevStore::issueToken(qint64 accountId, qint64 lifetimeSeconds) {
    const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + lifetimeSeconds;
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload =
        base64Url(QJsonDocument(QJsonObject{{QStringLiteral("sub"), accountId},
                                            {QStringLiteral("exp"), expiresAt},
                                            {QStringLiteral("jti"), QString::number(QRandomGenerator::system()->generate64())}})
                      .toJson(QJsonDocument::Compact));
    const QByteArray signature =
        base64Url(QMessageAuthenticationCode::hash(header + "." + payload, _secret, QCryptographicHash::Sha256));
    const QString token = QString::fromLatin1(header + "." + payload + "." + signature);
    SQLite::Statement insert(*_db, "INSERT INTO tokens (token, account_id, expires_at) VALUES (?, ?, ?)");
    insert.bind(1, token.toStdString());
    insert.bind(2, static_cast<int64_t>(accountId));
    insert.bind(3, static_cast<int64_t>(expiresAt));
    insert.exec();
    return token;
}

QString DevStore::tokenRefusal(const QString& token) {
    SQLite::Statement query(*_db, "SELECT expires_at, superseded FROM tokens WHERE token = ?");
    query.bind(1, token.toStdString());
    if (!query.executeStep()) {
        return QStringLiteral("invalid");
    }
    // Checked before the expiry, so a superseded token keeps giving this reason after it has run
    // out.
    if (query.getColumn(1).getInt() != 0) {
        return QStringLiteral("SESSION_SUPERSEDED");
    }
    // A token is still good during the very second it expires.
    if (query.getColumn(0).getInt64() < QDateTime::currentSecsSinceEpoch()) {
        return QStringLiteral("invalid");
    }
    return {};
}

// Also gives nothing when the token is good but its account no longer exists. The active flag is
// not looked at here; it comes back with the account.
std::optional<DevAccount> DevStore::accountForToken(const QString& token) {
    if (!tokenRefusal(token).isEmpty()) {
        return std::nullopt;
    }
    SQLite::Statement query(*_db, "SELECT account_id FROM tokens WHERE token = ?");
    query.bind(1, token.toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return accountById(query.getColumn(0).getInt64());
}

// Deleting the rows makes these tokens "invalid", whereas supersedeToken() keeps the row so that
// the reason can still be told.
void DevStore::revokeTokensOf(qint64 accountId) {
    SQLite::Statement remove(*_db, "DELETE FROM tokens WHERE account_id = ?");
    remove.bind(1, static_cast<int64_t>(accountId));
    remove.exec();
}

void DevStore::supersedeToken(const QString& token) {
    SQLite::Statement update(*_db, "UPDATE tokens SET superseded = 1 WHERE token = ?");
    update.bind(1, token.toStdString());
    update.exec();
}

QJsonObject DevStore::insert(qint64 ownerId, const QString& collection, QJsonObject row) {
    // The id is known only after the insert, yet it must also stand inside the JSON, so the row
    // starts as '{}' and gets its body in a second step.
    SQLite::Statement insert(*_db, "INSERT INTO records (owner_id, collection, body) VALUES (?, ?, '{}')");
    insert.bind(1, static_cast<int64_t>(ownerId));
    insert.bind(2, collection.toStdString());
    insert.exec();
    const qint64 id = _db->getLastInsertRowid();
    // Replaces an "id" the caller may have put in the row.
    row.insert(QStringLiteral("id"), id);
    SQLite::Statement update(*_db, "UPDATE records SET body = ? WHERE id = ?");
    update.bind(1, QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString());
    update.bind(2, static_cast<int64_t>(id));
    update.exec();
    return row;
}

QJsonArray DevStore::list(qint64 ownerId, const QString& collection) {
    SQLite::Statement query(*_db, "SELECT body FROM records WHERE owner_id = ? AND collection = ? ORDER BY id");
    query.bind(1, static_cast<int64_t>(ownerId));
    query.bind(2, collection.toStdString());
    QJsonArray rows;
    while (query.executeStep()) {
        rows.append(QJsonDocument::fromJson(QByteArray::fromStdString(query.getColumn(0).getString())).object());
    }
    return rows;
}

// The owner and collection are part of the condition, so a row of another shop looks the same as a
// missing one.
std::optional<QJsonObject> DevStore::find(qint64 ownerId, const QString& collection, qint64 id) {
    SQLite::Statement query(*_db, "SELECT body FROM records WHERE owner_id = ? AND collection = ? AND id = ?");
    query.bind(1, static_cast<int64_t>(ownerId));
    query.bind(2, collection.toStdString());
    query.bind(3, static_cast<int64_t>(id));
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(query.getColumn(0).getString())).object();
}

std::optional<QJsonObject> DevStore::update(qint64 ownerId, const QString& collection, qint64 id,
                                            const QJsonObject& patch) {
    std::optional<QJsonObject> row = find(ownerId, collection, id);
    if (!row) {
        return std::nullopt;
    }
    // The merge is shallow: a nested object in the patch replaces the old one whole, and a null is
    // stored as null rather than removing the member.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        row->insert(it.key(), it.value());
    }
    // Put back after the merge so a patch cannot change it: row {"id": 5, "n": 1} with patch
    // {"id": 9, "n": 2} becomes {"id": 5, "n": 2}.
    row->insert(QStringLiteral("id"), id);
    // The id is enough here, since find() has already matched the owner and collection.
    SQLite::Statement update(*_db, "UPDATE records SET body = ? WHERE id = ?");
    update.bind(1, QJsonDocument(*row).toJson(QJsonDocument::Compact).toStdString());
    update.bind(2, static_cast<int64_t>(id));
    update.exec();
    return row;
}

bool DevStore::remove(qint64 ownerId, const QString& collection, qint64 id) {
    SQLite::Statement remove(*_db, "DELETE FROM records WHERE owner_id = ? AND collection = ? AND id = ?");
    remove.bind(1, static_cast<int64_t>(ownerId));
    remove.bind(2, collection.toStdString());
    remove.bind(3, static_cast<int64_t>(id));
    // exec() returns the number of rows changed, so false means there was no such row in this
    // shop's collection.
    return remove.exec() > 0;
}

std::optional<DevStore::KeptAnswer> DevStore::keptAnswer(qint64 ownerId, const QString& method,
                                                         const QString& path, const QString& key) {
    SQLite::Statement query(*_db, "SELECT status, content_type, body, fingerprint FROM idempotent_answers "
                                  "WHERE owner_id = ? AND method = ? AND path = ? AND idempotency_key = ?");
    query.bind(1, static_cast<int64_t>(ownerId));
    query.bind(2, method.toStdString());
    query.bind(3, path.toStdString());
    query.bind(4, key.toStdString());
    if (!query.executeStep()) {
        return std::nullopt;
    }
    KeptAnswer answer;
    answer.status = query.getColumn(0).getInt();
    answer.contentType = QByteArray::fromStdString(query.getColumn(1).getString());
    const auto body = query.getColumn(2);
    // Built from pointer and length, so zero bytes in the body survive, and copied because the
    // column's memory belongs to the statement.
    answer.body = QByteArray(static_cast<const char*>(body.getBlob()), body.getBytes());
    answer.fingerprint = QByteArray::fromStdString(query.getColumn(3).getString());
    return answer;
}

// OR IGNORE keeps the first answer for a key; a later call with the same owner, method, path and
// key changes nothing.
void DevStore::keepAnswer(qint64 ownerId, const QString& method, const QString& path, const QString& key,
                          const KeptAnswer& answer) {
    SQLite::Statement insert(*_db,
                             "INSERT OR IGNORE INTO idempotent_answers (owner_id, method, path, "
                             "idempotency_key, status, content_type, body, fingerprint) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(ownerId));
    insert.bind(2, method.toStdString());
    insert.bind(3, path.toStdString());
    insert.bind(4, key.toStdString());
    insert.bind(5, answer.status);
    insert.bind(6, answer.contentType.toStdString());
    insert.bind(7, answer.body.constData(), static_cast<int>(answer.body.size()));
    insert.bind(8, answer.fingerprint.toStdString());
    insert.exec();
}

namespace {
// Takes the method's place in the key of idempotent_answers. It is no standard HTTP method, which
// keeps element keys apart from those of ordinary requests.
const QString elementMethod = QStringLiteral("ELEMENT");
}

std::optional<qint64> DevStore::keptElement(qint64 ownerId, const QString& collection,
                                            const QString& clientKey) {
    const auto kept = keptAnswer(ownerId, elementMethod, collection, clientKey);
    if (!kept) {
        return std::nullopt;
    }
    // The id was kept as decimal text in the body, so element 42 is stored as "42" and parsed back
    // here.
    return kept->body.toLongLong();
}

void DevStore::keepElement(qint64 ownerId, const QString& collection, const QString& clientKey, qint64 id) {
    keepAnswer(ownerId, elementMethod, collection, clientKey, {200, QByteArray::number(id), "text/plain", {}});
}

// On a repeated key the row passed in is ignored: the stored one is neither updated nor compared
// with it.
qint64 DevStore::insertElementOnce(qint64 ownerId, const QString& collection, const QJsonObject& element,
                                   const QJsonObject& row) {
    // A missing or non-string "clientKey" becomes an empty string, and such an element is inserted
    // anew at each call.
    const QString clientKey = element.value(QStringLiteral("clientKey")).toString();
    if (!clientKey.isEmpty()) {
        if (const auto kept = keptElement(ownerId, collection, clientKey)) {
            return *kept;
        }
    }
    const qint64 id = insert(ownerId, collection, row).value(QStringLiteral("id")).toInteger();
    // Kept after the insert because the id to remember exists only then.
    if (!clientKey.isEmpty()) {
        keepElement(ownerId, collection, clientKey, id);
    }
    return id;
}
