#include "services/local_report_service.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "core/values/local_time_reader.h"
#include "services/database/busy_wait.h"
#include "services/database/column_reader.h"
#include "services/database/database_reader.h"
#include "services/database/order_figures_index.h"
#include "services/database/prepared_statement.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"
#include "services/database/table_slices.h"
#include "services/line_groups.h"
#include "services/product_places.h"
#include "services/report_bytes_map.h"
#include "services/store_errors.h"

#include <QSet>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace {

// Rows per slice: each slice is one statement of about a millisecond, so a commit on the interface
// thread never waits long for the reports.
constexpr int reportOrdersPerSlice = 2000;
constexpr int reportLinesPerSlice = 4000;
constexpr int reportRowsPerTableSlice = 1000;
// Lines added to their groups together, their lookups overlapped (LineGroups::addAll).
constexpr size_t linesPerBatch = 64;

std::string_view textOfColumn(const PreparedStatement& statement, int column) {
    const char* bytes = statement.textBytes(column);
    if (bytes == nullptr) {
        return {};
    }
    return {bytes, static_cast<size_t>(statement.textSize(column))};
}

void throwIfStopped(const LocalReportService::StopFlag& stop) {
    if (stop && stop->load(std::memory_order_relaxed)) {
        throw AppError(LocalReportService::stopped);
    }
}

bool isCanonicalTime(std::string_view text) {
    static constexpr char shape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    if (text.size() != sizeof(shape) - 1) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// A period's bounds as canonical texts, and how the orders' time index is searched for it.
struct ReportBounds {
    std::string from; // inclusive; empty without a period
    std::string to;   // exclusive; empty without a period
    // Never a null text: that would be bound as NULL.
    QString searchFrom = QStringLiteral("");
    QString searchTo = QStringLiteral("");

    explicit ReportBounds(const std::optional<DateRange>& period) {
        if (!period) {
            // Every text sorts after "" and before the highest character.
            searchTo = QString(QChar(0xFFFF));
            return;
        }
        from = period->startText().toStdString();
        to = period->endText().toStdString();
        // A day more on each side: a time stored with a zone (or in another form) can lie up to a day
        // away, as text, from the local moment it names.
        searchFrom = IsoDateTime::format(period->first.addDays(-1).startOfDay());
        searchTo = IsoDateTime::format(period->last.addDays(2).startOfDay());
    }

    bool bounded() const { return !to.empty(); }
    bool holds(std::string_view canonical) const {
        return !bounded() || (canonical >= std::string_view(from) && canonical < std::string_view(to));
    }
};

// The canonical text of a stored time (the text itself when it already is one); empty when the
// text names no moment.
std::string_view canonicalTimeOf(std::string_view stored, std::string& scratch) {
    if (isCanonicalTime(stored)) {
        return stored;
    }
    const QString written = IsoDateTime::normalize(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
    if (!IsoDateTime::isCanonical(written)) {
        return {};
    }
    scratch = written.toStdString();
    return scratch;
}

// Which index a walk over a period's orders reads: the index of the orders' figures holds every
// column the figures read, so the walk never opens an order row; the plain time index is smaller for
// a walk that opens each row anyway.
enum class OrderWalk { figures, rows };

// Every order of the period in time order (then by id): take gets the statement on the order's row
// (column 0 its id, 1 its stored time, then the given columns) and its canonical time. One statement
// where that holds up no write (TableSlices::oneStatementHoldsNoWrite), else in slices, each going on
// after the last row of the one before.
void forEachOrderOf(SQLite::Database& db, const std::optional<DateRange>& period, const QString& columns,
                    OrderWalk walk, const LocalReportService::StopFlag& stop,
                    const std::function<void(const PreparedStatement&, std::string_view)>& take) {
    const ReportBounds bounds(period);
    const QString index =
        walk == OrderWalk::figures ? OrderFiguresIndex::indexFor(db) : QStringLiteral("idx_orders_created");
    const bool oneStatement = TableSlices::oneStatementHoldsNoWrite();
    // The slices' first key (searchFrom, the lowest id) keeps every order from searchFrom on: the one
    // statement starts there too.
    const QString sql = QStringLiteral("SELECT id, createdOn, %1 FROM orders INDEXED BY %2 WHERE %3 "
                                       "ORDER BY createdOn, id%4")
                            .arg(columns, index,
                                 oneStatement ? QStringLiteral("createdOn >= ? AND createdOn < ?")
                                              : QStringLiteral("(createdOn, id) > (?, ?) AND createdOn < ?"),
                                 oneStatement ? QString() : QStringLiteral(" LIMIT ?"));
    QString afterTime = bounds.searchFrom;
    qint64 afterId = std::numeric_limits<qint64>::min();
    std::string scratch;
    for (;;) {
        throwIfStopped(stop);
        const StatementCache::Lease lease = StatementCache::prepare(db, sql);
        PreparedStatement& statement = lease.statement();
        if (oneStatement) {
            statement.bindAll({afterTime, bounds.searchTo});
        } else {
            statement.bindAll(
                {afterTime, QVariant::fromValue<qlonglong>(afterId), bounds.searchTo, reportOrdersPerSlice});
        }
        int rows = 0;
        bool cut = false;
        std::string lastTime;
        SliceBudget budget;
        while (statement.step()) {
            ++rows;
            afterId = statement.integer(0);
            const std::string_view stored = textOfColumn(statement, 1);
            const std::string_view canonical = canonicalTimeOf(stored, scratch);
            if (!canonical.empty() && bounds.holds(canonical)) {
                take(statement, canonical);
            }
            if (oneStatement) {
                // Stopped between slices elsewhere: here every so many rows.
                if (rows % reportOrdersPerSlice == 0) {
                    throwIfStopped(stop);
                }
                continue;
            }
            cut = budget.spent();
            if (cut || rows == reportOrdersPerSlice) {
                // The slice's last row: its key, taken while the row is current.
                lastTime.assign(stored);
                break;
            }
        }
        if (oneStatement || (!cut && rows < reportOrdersPerSlice)) {
            return;
        }
        afterTime = QString::fromStdString(lastTime);
    }
}

Money moneyOfColumn(const PreparedStatement& statement, int column) {
    switch (statement.type(column)) {
    case SQLITE_INTEGER:
        return Money::fromWhole(statement.integer(column));
    case SQLITE_FLOAT:
        return Money::fromDouble(statement.real(column));
    case SQLITE_NULL:
        return {};
    default:
        return Money::parse(statement.text(column)).value_or(Money());
    }
}

// A text of the row: NULL reads as empty.
QString textOrEmpty(ColumnReader& row, int column) {
    return row.text(column, QStringLiteral(""));
}

Money moneyOfReal(double amount) {
    return Money::fromDouble(amount);
}

// Every row of a table, read by column position: in one statement where that holds up no write, else
// through its slices (TableSlices::forEachRange).
void forEachRowOf(SQLite::Database& db, const QString& table, const QString& columns,
                  const std::function<void(ColumnReader&)>& take) {
    TableSlices::forEachByPosition(db, table, columns, reportRowsPerTableSlice, take);
}

// Contacts newest registered first: by their stored time, then by id.
QList<LocalReportService::ContactFacts> contactsOf(SQLite::Database& db, const QString& table, bool withEmail) {
    struct Stored {
        QString createdOn;
        LocalReportService::ContactFacts facts;
    };
    std::vector<Stored> read;
    forEachRowOf(db, table,
                 QStringLiteral("id, serverId, firstName, lastName, phone, city, %1, createdOn")
                     .arg(withEmail ? QStringLiteral("email") : QStringLiteral("NULL")),
                 [&read](ColumnReader& row) {
                     Stored stored;
                     stored.facts.id = row.integer(0);
                     stored.facts.serverId = row.optionalInteger(1);
                     stored.facts.firstName = textOrEmpty(row, 2);
                     stored.facts.lastName = textOrEmpty(row, 3);
                     stored.facts.phone = textOrEmpty(row, 4);
                     stored.facts.city = textOrEmpty(row, 5);
                     stored.facts.email = textOrEmpty(row, 6);
                     stored.createdOn = textOrEmpty(row, 7);
                     read.push_back(std::move(stored));
                 });
    std::stable_sort(read.begin(), read.end(), [](const Stored& a, const Stored& b) {
        if (a.createdOn != b.createdOn) {
            return a.createdOn > b.createdOn;
        }
        return a.facts.id > b.facts.id;
    });
    QList<LocalReportService::ContactFacts> contacts;
    contacts.reserve(static_cast<qsizetype>(read.size()));
    for (Stored& stored : read) {
        contacts.append(std::move(stored.facts));
    }
    return contacts;
}

} // namespace

LocalReportService::DataVersion LocalReportService::dataVersion(SQLite::Database& db) {
    return {DatabaseReader::connectionOfThisRead(), SqlRows::scalar(db, QStringLiteral("PRAGMA data_version"))};
}

QList<LocalReportService::ProductFacts> LocalReportService::products(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get all products failed: "), [&db] {
        QList<ProductFacts> products;
        products.reserve(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM products")));
        // The few categories and brands kept once each, found by their stored bytes: a report's rows
        // then share their texts, and a repeated one makes no new string.
        ReportBytesMap<QString> texts;
        const auto shared = [&texts](std::string_view bytes) -> QString {
            // Written before category and brand could be empty: "null" stood for none.
            if (bytes == "null") {
                bytes = {};
            }
            auto found = texts.find(bytes);
            if (found == texts.end()) {
                const QString text = bytes.empty() ? QStringLiteral("")
                                                   : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
                found = texts.emplace(std::string(bytes), text).first;
            }
            return found->second;
        };
        forEachRowOf(db, QStringLiteral("products"),
                     QStringLiteral(
                         "name, sku, category, brand, purchasePrice, quantity, quantityAlert, id, serverId"),
                     [&products, &shared](ColumnReader& row) {
                         ProductFacts product;
                         product.id = row.integer(7);
                         product.serverId = row.optionalInteger(8);
                         product.name = textOrEmpty(row, 0);
                         product.sku = textOrEmpty(row, 1);
                         product.category = shared(textOfColumn(row.statement(), 2));
                         product.brand = shared(textOfColumn(row.statement(), 3));
                         product.purchasePrice = moneyOfReal(row.real(4));
                         product.quantity = row.integer(5);
                         product.quantityAlert = row.integer(6);
                         products.append(std::move(product));
                     });
        return products;
    });
}

QList<LocalReportService::PurchaseFacts> LocalReportService::purchases(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get purchases failed: "), [&db] {
        struct Stored {
            std::string createdOn;
            qint64 id = 0;
            PurchaseFacts facts;
        };
        std::vector<Stored> read;
        read.reserve(static_cast<size_t>(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM purchases"))));
        LocalTimeReader times;
        forEachRowOf(db, QStringLiteral("purchases"),
                     QStringLiteral("id, supplierId, supplierName, reference, status, purchaseDate, totalAmount, "
                                    "paidAmount, dueAmount, createdOn"),
                     [&read, &times](ColumnReader& row) {
                         Stored stored;
                         stored.id = row.integer(0);
                         PurchaseFacts& facts = stored.facts;
                         facts.supplierId = row.integer(1);
                         facts.supplierName = textOrEmpty(row, 2);
                         facts.reference = textOrEmpty(row, 3);
                         facts.status = row.text(4, QStringLiteral("Pending"));
                         if (!row.isNull(5)) {
                             const std::string_view date = textOfColumn(row.statement(), 5);
                             if (const std::optional<qint64> msecs =
                                     times.msecsOfUtf8(date.data(), static_cast<qsizetype>(date.size()))) {
                                 facts.date = *msecs;
                                 facts.dated = true;
                                 // A canonical text is its own canonical form.
                                 facts.purchaseDate =
                                     isCanonicalTime(date)
                                         ? QString::fromLatin1(date.data(), static_cast<qsizetype>(date.size()))
                                         : IsoDateTime::normalize(row.text(5));
                             }
                         }
                         facts.total = moneyOfReal(row.real(6));
                         facts.paid = moneyOfReal(row.real(7));
                         facts.due = moneyOfReal(row.real(8));
                         if (!row.isNull(9)) {
                             stored.createdOn.assign(textOfColumn(row.statement(), 9));
                         }
                         read.push_back(std::move(stored));
                     });
        // Newest recorded first, by the stored text's bytes (the times are ASCII), then by id.
        std::vector<size_t> order(read.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&read](size_t a, size_t b) {
            const int compared = read[a].createdOn.compare(read[b].createdOn);
            if (compared != 0) {
                return compared > 0;
            }
            return read[a].id > read[b].id;
        });
        QList<PurchaseFacts> purchases;
        purchases.reserve(static_cast<qsizetype>(read.size()));
        for (const size_t at : order) {
            purchases.append(std::move(read[at].facts));
        }
        return purchases;
    });
}

QList<LocalReportService::ContactFacts> LocalReportService::suppliers(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get suppliers failed: "),
                             [&db] { return contactsOf(db, QStringLiteral("suppliers"), true); });
}

QList<LocalReportService::ContactFacts> LocalReportService::customers(SQLite::Database& db) {
    return StoreErrors::wrap(QStringLiteral("Get customers failed: "),
                             [&db] { return contactsOf(db, QStringLiteral("customers"), true); });
}

std::vector<LocalReportService::LineTotal>
LocalReportService::lineTotals(SQLite::Database& db, const std::optional<DateRange>& period,
                               const ProductPlaces& places, const StopFlag& stop) {
    return lineGroups(db, period, &places, stop).totalsWith(places);
}

LineGroups LocalReportService::lineGroups(SQLite::Database& db, const std::optional<DateRange>& period,
                                          const ProductPlaces* places, const StopFlag& stop) {
    const ReportBounds bounds(period);
    // Where one statement holds up no write it reads every line; else slices go on below the last
    // line of the slice before. The first slice's key (end, lowest, lowest) keeps every line before
    // the period's end: the one statement ends there too.
    const bool oneStatement = TableSlices::oneStatementHoldsNoWrite();
    // Newest first: the first line met of a group is then the one its newest order holds.
    const QString sql = QStringLiteral(
        "SELECT createdOn, orderId, lineIndex, productName, quantity, lineTotal, productId, localProductId "
        "FROM order_lines WHERE %1 AND createdOn >= ? "
        "ORDER BY createdOn DESC, orderId DESC, lineIndex DESC%2")
                            .arg(oneStatement ? QStringLiteral("createdOn < ?")
                                              : QStringLiteral("(createdOn, orderId, lineIndex) < (?, ?, ?)"),
                                 oneStatement ? QString() : QStringLiteral(" LIMIT ?"));
    LineGroups groups(places);
    // Lines are added a batch at a time (their names copied out of the statement's row).
    std::vector<LineGroups::Line> batch;
    batch.reserve(linesPerBatch);
    std::string batchNames;
    const auto addBatch = [&groups, &batch, &batchNames] {
        groups.addAll(batch, batchNames);
        batch.clear();
        batchNames.clear();
    };
    // The first slice starts below (end, lowest, lowest): every line before the period's end.
    QString beforeTime = bounds.bounded() ? QString::fromStdString(bounds.to) : bounds.searchTo;
    const QString from = bounds.bounded() ? QString::fromStdString(bounds.from) : QStringLiteral("");
    qint64 beforeOrder = std::numeric_limits<qint64>::min();
    qint64 beforeLine = std::numeric_limits<qint64>::min();
    // The orders met so far, newest first: the rank of an order, the higher the newer.
    qint64 orderRank = 1;
    qint64 previousOrder = std::numeric_limits<qint64>::min();
    std::string lastTime;
    for (;;) {
        throwIfStopped(stop);
        const StatementCache::Lease lease = StatementCache::prepare(db, sql);
        PreparedStatement& statement = lease.statement();
        if (oneStatement) {
            statement.bindAll({beforeTime, from});
        } else {
            statement.bindAll({beforeTime, QVariant::fromValue<qlonglong>(beforeOrder),
                               QVariant::fromValue<qlonglong>(beforeLine), from, reportLinesPerSlice});
        }
        int rows = 0;
        bool cut = false;
        SliceBudget budget;
        while (statement.step()) {
            ++rows;
            const qint64 orderId = statement.columnValue(1).integer();
            const qint64 line = statement.columnValue(2).integer();
            beforeOrder = orderId;
            beforeLine = line;
            if (orderId != previousOrder) {
                previousOrder = orderId;
                --orderRank;
                // The slice's last key, taken while its row is current (the statement holds nothing
                // once it ran out of rows); every line of an order carries the order's time.
                lastTime.assign(textOfColumn(statement, 0));
            }
            const PreparedStatement::ColumnValue name = statement.columnValue(3);
            const char* nameBytes = name.textBytes();
            const std::string_view nameText(nameBytes == nullptr ? "" : nameBytes, static_cast<size_t>(name.textSize()));
            if (!nameText.empty()) {
                const qint64 quantity = statement.columnValue(4).integer();
                const PreparedStatement::ColumnValue total = statement.columnValue(5);
                const Money amount =
                    total.type() == SQLITE_INTEGER ? Money::fromWhole(total.integer()) : Money::fromDouble(total.real());
                const PreparedStatement::ColumnValue productColumn = statement.columnValue(6);
                const PreparedStatement::ColumnValue localColumn = statement.columnValue(7);
                const std::optional<qint64> productId = productColumn.type() == SQLITE_INTEGER
                                                            ? std::optional<qint64>(productColumn.integer())
                                                            : std::nullopt;
                const std::optional<qint64> localProductId =
                    localColumn.type() == SQLITE_INTEGER ? std::optional<qint64>(localColumn.integer())
                                                         : std::nullopt;
                batch.push_back({productId, localProductId, static_cast<quint32>(batchNames.size()),
                                 static_cast<quint32>(nameText.size()), quantity, amount, orderRank, line});
                batchNames.append(nameText);
                if (batch.size() == linesPerBatch) {
                    addBatch();
                }
            }
            if (oneStatement) {
                // Stopped between slices elsewhere: here every so many lines.
                if (rows % reportLinesPerSlice == 0) {
                    throwIfStopped(stop);
                }
            } else if (budget.spent()) {
                cut = true;
                break;
            }
        }
        if (oneStatement || (!cut && rows < reportLinesPerSlice)) {
            break;
        }
        beforeTime = QString::fromStdString(lastTime);
    }
    addBatch();
    return groups;
}

LocalReportService::OrderFigures LocalReportService::orderFigures(SQLite::Database& db,
                                                                  const std::optional<DateRange>& period,
                                                                  const StopFlag& stop) {
    OrderFigures figures;
    // The customer: the id as decimal text, else the name as stored, else one walk-in. Ids and names
    // are kept apart (no text made per order) and a name that reads as the text of a counted id, or
    // as the walk-in's, is counted once at the end.
    std::unordered_set<qint64> ids;
    std::unordered_set<std::string, ReportBytesHash, std::equal_to<>> names;
    bool walkIn = false;
    forEachOrderOf(db, period, QStringLiteral("totalAmount, customerId, customerName"),
                   OrderWalk::figures, stop,
                   [&](const PreparedStatement& row, std::string_view) {
                       ++figures.count;
                       figures.total += moneyOfColumn(row, 2);
                       if (row.type(3) != SQLITE_NULL) {
                           ids.insert(row.integer(3));
                       } else if (row.type(4) != SQLITE_NULL) {
                           const std::string_view name = textOfColumn(row, 4);
                           if (names.find(name) == names.end()) {
                               names.emplace(name);
                           }
                       } else {
                           walkIn = true;
                       }
                   });
    qint64 customers = static_cast<qint64>(ids.size() + names.size()) + (walkIn ? 1 : 0);
    for (const std::string& name : names) {
        if (walkIn && name == "walkin") {
            --customers;
            continue;
        }
        const bool digits = !name.empty() && name.size() <= 20 &&
                            std::all_of(name.begin() + (name[0] == '-' ? 1 : 0), name.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (digits && name != "-") {
            // A text out of range reads as no id.
            qint64 id = 0;
            const char* end = name.data() + name.size();
            const std::from_chars_result read = std::from_chars(name.data(), end, id);
            if (read.ec == std::errc() && read.ptr == end && std::to_string(id) == name && ids.count(id) > 0) {
                --customers;
            }
        }
    }
    figures.customers = customers;
    return figures;
}

QList<LocalReportService::CustomerSpend> LocalReportService::customerSpends(SQLite::Database& db,
                                                                            const std::optional<DateRange>& period,
                                                                            const StopFlag& stop) {
    QList<CustomerSpend> spends;
    QHash<QString, qsizetype> spendOfKey;
    // The stored names met so far and the spend each belongs to (-1: a blank name).
    ReportBytesMap<qsizetype> spendOfStored;
    std::vector<std::string> newest;
    forEachOrderOf(db, period, QStringLiteral("totalAmount, customerName"), OrderWalk::figures, stop,
                   [&](const PreparedStatement& row, std::string_view canonical) {
                       const std::string_view stored = textOfColumn(row, 3);
                       auto found = spendOfStored.find(stored);
                       if (found == spendOfStored.end()) {
                           const QString key = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()))
                                                   .trimmed()
                                                   .toLower();
                           qsizetype index = -1;
                           if (!key.isEmpty()) {
                               index = spendOfKey.value(key, -1);
                               if (index < 0) {
                                   index = spends.size();
                                   CustomerSpend spend;
                                   spend.key = key;
                                   spends.append(spend);
                                   spendOfKey.insert(key, index);
                                   newest.emplace_back();
                               }
                           }
                           found = spendOfStored.emplace(std::string(stored), index).first;
                       }
                       if (found->second < 0) {
                           return;
                       }
                       CustomerSpend& spend = spends[found->second];
                       ++spend.orders;
                       spend.spent += moneyOfColumn(row, 2);
                       std::string& last = newest[static_cast<size_t>(found->second)];
                       if (canonical > std::string_view(last)) {
                           last.assign(canonical);
                       }
                   });
    LocalTimeReader times;
    for (qsizetype i = 0; i < spends.size(); ++i) {
        const std::string& last = newest[static_cast<size_t>(i)];
        const std::optional<qint64> msecs = times.msecsOfUtf8(last.data(), static_cast<qsizetype>(last.size()));
        // Only a time after 1970 counts as a last order.
        spends[i].last = msecs && *msecs > 0 ? *msecs : 0;
    }
    return spends;
}

QList<LocalReportService::DayTotal> LocalReportService::dayTotals(SQLite::Database& db,
                                                                  const std::optional<DateRange>& period,
                                                                  const StopFlag& stop) {
    struct Kind {
        bool cash = false;
        bool card = false;
    };
    ReportBytesMap<Kind> kindOfMethod;
    std::map<std::string, DayTotal> days;
    forEachOrderOf(db, period, QStringLiteral("totalAmount, paymentMethod"), OrderWalk::figures, stop,
                   [&](const PreparedStatement& row, std::string_view canonical) {
                       const std::string day(canonical.substr(0, 10));
                       DayTotal& total = days[day];
                       const Money amount = moneyOfColumn(row, 2);
                       ++total.orders;
                       total.total += amount;
                       const std::string_view method = textOfColumn(row, 3);
                       auto found = kindOfMethod.find(method);
                       if (found == kindOfMethod.end()) {
                           const QString lower =
                               QString::fromUtf8(method.data(), static_cast<qsizetype>(method.size())).toLower();
                           Kind kind;
                           kind.cash = lower.contains(QLatin1String("cash"));
                           kind.card = !kind.cash && lower.contains(QLatin1String("card"));
                           found = kindOfMethod.emplace(std::string(method), kind).first;
                       }
                       if (found->second.cash) {
                           total.cash += amount;
                       } else if (found->second.card) {
                           total.card += amount;
                       }
                   });
    QList<DayTotal> totals;
    totals.reserve(static_cast<qsizetype>(days.size()));
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        DayTotal total = it->second;
        total.day = QDate::fromString(QString::fromLatin1(it->first.data(), 10), Qt::ISODate);
        totals.append(total);
    }
    return totals;
}

LocalReportService::Invoices LocalReportService::invoices(SQLite::Database& db, const std::optional<DateRange>& period,
                                                          const StopFlag& stop) {
    Invoices invoices;
    // Each repeated text once, by its bytes.
    struct Texts {
        ReportBytesMap<quint32> index;
        QStringList* list = nullptr;
        quint32 of(std::string_view bytes, bool isNull, const QString& nullText) {
            const std::string_view key = isNull ? std::string_view("\0null", 5) : bytes;
            auto found = index.find(key);
            if (found == index.end()) {
                list->append(isNull ? nullText : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
                found = index.emplace(std::string(key), static_cast<quint32>(list->size() - 1)).first;
            }
            return found->second;
        }
    };
    Texts customers{{}, &invoices.customers};
    Texts payments{{}, &invoices.payments};
    Texts statuses{{}, &invoices.statuses};
    LocalTimeReader times;
    forEachOrderOf(db, period, QStringLiteral("orderNumber, customerName, totalAmount, paymentMethod, status"),
                   OrderWalk::rows, stop,
                   [&](const PreparedStatement& row, std::string_view canonical) {
                       Invoices::Entry entry;
                       entry.date = times.msecsOfUtf8(canonical.data(), static_cast<qsizetype>(canonical.size())).value_or(0);
                       entry.amount = moneyOfColumn(row, 4);
                       entry.customer = customers.of(textOfColumn(row, 3), row.type(3) == SQLITE_NULL,
                                                     QStringLiteral("Walk in Customer"));
                       entry.kind =
                           invoices.kindOf({payments.of(textOfColumn(row, 5), false, QString()),
                                            statuses.of(textOfColumn(row, 6), row.type(6) == SQLITE_NULL,
                                                        QStringLiteral("pending"))});
                       invoices.append(entry, textOfColumn(row, 2));
                   });
    // Read oldest first; the list answers newest first.
    return invoices;
}
