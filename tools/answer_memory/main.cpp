// Measures what receiving a server's answer, and restoring a full backup, costs in memory. Each
// side runs in a process of its own, so that the peak of the receiving one (/usr/bin/time -v, or
// the "peak" lines printed here) holds only what the program itself keeps:
//
//   answer_memory serve-oversized BYTES [--announce]   the development server answering GET
//                                                     /sync/full with BYTES of blanks (its
//                                                     oversizedBody fault)
//   answer_memory serve-file FILE                      answers every request with FILE (its length
//                                                     announced), read from disk as it is sent
//   answer_memory fetch URL LIMIT_MB [SECONDS]         receives the answer as the program does (the
//                                                     full backup's way: SECONDS of silence at most,
//                                                     12 unless given: the development server sends
//                                                     nothing while it prepares a large fault)
//   answer_memory restore URL [SECONDS]                receives a full backup into its file, looks for
//                                                     a business row in it and rebuilds a new
//                                                     database from it row by row (in a temporary
//                                                     folder), as a restore does
//   answer_memory backup-of SHOP_DB OUT                writes a shop file's rows as the full backup
//                                                     the server would answer for it (the shifts
//                                                     under the server's own keys), one a restore
//                                                     takes whole
//   answer_memory malformed deep|wide OUT [MB]         writes a malformed backup: "deep", MB (400
//                                                     unless given) of "[" under a key the restore
//                                                     passes over; "wide", a category row of
//                                                     320,000 members (about 5 MB). Served with
//                                                     serve-file, `restore` must refuse it at once,
//                                                     its peak as a well-formed answer's
//
// `restore` prints the time each step took and the rows it could not take, per table.
// The servers print "Listening on http://127.0.0.1:PORT" and run until stopped.

#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "dev_account_server.h"
#include "providers/sync/backup_families.h"
#include "services/backup_file.h"
#include "services/backup_rebuild.h"
#include "services/backup_stream.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/family_tables.h"
#include "services/server_side_services/remote_sync_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace {
// A memory figure of the process's status ("VmHWM": the peak so far, "VmRSS": now), in MB.
double statusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

double peakMegabytes() {
    return statusMegabytes("VmHWM");
}

void say(const QString& text) {
    std::printf("%s (peak %.0f MB)\n", qPrintable(text), peakMegabytes());
    std::fflush(stdout);
}

// Seconds since the timer started, as " after 12.3 s".
QString after(const QElapsedTimer& timer) {
    return QStringLiteral(" after %1 s").arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1);
}

int serveOversized(qint64 bytes, bool announce) {
    DevAccountServer server(QStringLiteral(":memory:"));
    DevFault fault;
    fault.oversizedBody = bytes;
    fault.announceOnly = announce;
    server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault);
    std::printf("Listening on http://127.0.0.1:%u\n", server.listen(0));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Sends the file to one connection a megabyte at a time, as the connection takes it.
void sendFile(QTcpSocket* socket, const QString& path) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        socket->abort();
        return;
    }
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(file->size()) + "\r\n\r\n");
    const auto more = [socket, file] {
        if (socket->bytesToWrite() > 4 * 1024 * 1024) {
            return;
        }
        const QByteArray part = file->read(1024 * 1024);
        if (part.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(part);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

int serveFile(const QString& path) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, path] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto started = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, path, started] {
                socket->readAll();
                if (!*started) {
                    *started = true;
                    sendFile(socket, path);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::printf("Listening on http://127.0.0.1:%u\n", server.serverPort());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QCoro::Task<int> fetch(QString url, qint64 limitMegabytes) {
    say(QStringLiteral("Before the request"));
    try {
        const ApiResponse response = co_await ApiClient::send(
            ApiRequest::get(url).limitSilenceOnly().answerLimit(limitMegabytes * ApiRequest::megabyte));
        say(QStringLiteral("Received %1 bytes, status %2").arg(response.body.size()).arg(response.status));
    } catch (const std::exception& error) {
        say(QStringLiteral("Given up: ") + AppError::messageOf(error));
    }
    co_return 0;
}

// The shop's owner as the backup names it: the first owner among its accounts.
QJsonObject ownerOf(const QString& path) {
    QJsonObject owner;
    BackupStream::Handlers handlers;
    handlers.listBegins = [](const QString&, bool inData) { return !inData; };
    handlers.element = [&owner](const QJsonValue& account) {
        if (account.toObject().value(QStringLiteral("role")).toString() == QLatin1String("owner")) {
            owner = account.toObject();
            return false;
        }
        return true;
    };
    BackupStream::read(path, handlers);
    return owner;
}

// Receives the backup into its file and rebuilds a new database from it as a restore does: the
// owner's question first (read up to the first business row), then the rebuild on the writer's
// thread, row by row from the file.
QCoro::Task<int> restore(QString url) {
    QTemporaryDir folder;
    DatabaseService::instance().setDatabasePath(folder.filePath(QStringLiteral("restored.db")));
    DatabaseService::db();
    AppConfig::instance().setServerUrl(url);
    say(QStringLiteral("Before the download"));
    QElapsedTimer step;
    step.start();
    const BackupRebuild::WriteMark mark = BackupRebuild::markWrites();
    const QString path = BackupFile::prepare();
    try {
        co_await RemoteSyncService::fullSyncInto(QStringLiteral("any"), path);
    } catch (const std::exception& error) {
        say(QStringLiteral("Download failed: ") + AppError::messageOf(error) + after(step));
        BackupFile::remove(path);
        co_return 1;
    }
    say(QStringLiteral("Received %1 bytes into the file").arg(QFileInfo(path).size()) + after(step));
    int outcome = 0;
    try {
        step.restart();
        const bool holds = BackupStream::holdsRowsOf(path, FamilyTables::businessTables());
        say(QStringLiteral("Holds business rows: %1").arg(holds ? "yes" : "no") + after(step));
        BackupRebuild::Source source;
        source.path = path;
        source.families = BackupFamilies::all();
        source.users = BackupFamilies::users();
        const QJsonObject owner = ownerOf(path);
        source.isSignedIn = [owner](const QJsonObject& account) { return account == owner; };
        step.restart();
        const BackupRebuild::Result result = co_await BackupRebuild::runApart(source, mark);
        qint64 rows = 0;
        for (const int count : result.counts) {
            rows += count;
        }
        say(QStringLiteral("Restored %1 rows (orders %2, shifts %3)")
                .arg(rows)
                .arg(result.counts.value(QStringLiteral("orders")))
                .arg(result.counts.value(QStringLiteral("shifts"))) +
            after(step));
        QStringList skipped;
        for (auto it = result.skipped.cbegin(); it != result.skipped.cend(); ++it) {
            skipped.append(it.key() + QLatin1Char(' ') + QString::number(it.value()));
        }
        std::printf("Rows not taken: %s\n",
                    skipped.isEmpty() ? "none" : qPrintable(skipped.join(QStringLiteral(", "))));
        outcome = skipped.isEmpty() ? 0 : 1;
    } catch (const std::exception& error) {
        say(QStringLiteral("Restore failed: ") + AppError::messageOf(error) + after(step));
        outcome = 1;
    }
    BackupFile::remove(path);
    DatabaseReader::giveBackFreedMemory();
    std::printf("Resident after the restore: %.0f MB\n", statusMegabytes("VmRSS"));
    co_return outcome;
}

// One row as the server's backup carries it: its columns under their names, its id under "id".
QJsonObject rowObject(SQLite::Statement& row) {
    QJsonObject object;
    for (int column = 0; column < row.getColumnCount(); ++column) {
        const QString name = QString::fromUtf8(row.getColumnName(column));
        if (name == QLatin1String("serverId") || name == QLatin1String("isSynced") ||
            name == QLatin1String("password")) {
            continue;
        }
        const SQLite::Column value = row.getColumn(column);
        if (value.isInteger()) {
            object.insert(name, static_cast<qint64>(value.getInt64()));
        } else if (value.isFloat()) {
            object.insert(name, value.getDouble());
        } else if (value.isText()) {
            object.insert(name, QString::fromStdString(value.getString()));
        } else {
            object.insert(name, QJsonValue::Null);
        }
    }
    return object;
}

// A time of the shop's file (local, no zone) as the server keeps shift times: in UTC.
QJsonValue utcTime(const QJsonValue& local) {
    if (!local.isString()) {
        return local;
    }
    const std::optional<QDateTime> moment = IsoDateTime::parse(local.toString());
    return moment ? QJsonValue(moment->toUTC().toString(Qt::ISODateWithMs)) : local;
}

// A shift of the shop's file as the server answers it: its own keys, its times in UTC, and whether
// the closing cash was counted (a close with a count).
QJsonObject serverShift(const QJsonObject& local) {
    static const QList<std::pair<QString, QString>> keys{
        {QStringLiteral("id"), QStringLiteral("id")},
        {QStringLiteral("userId"), QStringLiteral("user_id")},
        {QStringLiteral("userName"), QStringLiteral("user_name")},
        {QStringLiteral("cashInHand"), QStringLiteral("cash_in_hand")},
        {QStringLiteral("totalSales"), QStringLiteral("total_sales")},
        {QStringLiteral("totalOrders"), QStringLiteral("total_orders")},
        {QStringLiteral("startTime"), QStringLiteral("start_time")},
        {QStringLiteral("endTime"), QStringLiteral("end_time")},
        {QStringLiteral("status"), QStringLiteral("status")},
        {QStringLiteral("createdOn"), QStringLiteral("created_at")},
        {QStringLiteral("closingCash"), QStringLiteral("closing_cash")},
    };
    QJsonObject shift;
    for (const auto& [column, key] : keys) {
        const QJsonValue value = local.value(column);
        shift.insert(key, column.endsWith(QLatin1String("Time")) || column == QLatin1String("createdOn")
                              ? utcTime(value)
                              : value);
    }
    shift.insert(QStringLiteral("cash_counted"), !local.value(QStringLiteral("closingCash")).isNull());
    return shift;
}

void writeTable(SQLite::Database& shop, QFile& out, const QString& table) {
    SQLite::Statement rows(shop, ("SELECT * FROM \"" + table + "\"").toStdString());
    const bool shifts = table == QLatin1String("shifts");
    out.write("[");
    bool first = true;
    while (rows.executeStep()) {
        out.write(first ? "" : ",");
        first = false;
        const QJsonObject row = rowObject(rows);
        out.write(QJsonDocument(shifts ? serverShift(row) : row).toJson(QJsonDocument::Compact));
    }
    out.write("]");
}

int backupOf(const QString& shopPath, const QString& outPath) {
    SQLite::Database shop(shopPath.toStdString(), SQLite::OPEN_READONLY);
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    out.write(R"({"success":true,"users":)");
    writeTable(shop, out, QStringLiteral("users"));
    out.write(R"(,"data":{)");
    bool first = true;
    for (const FamilyTables::Table& table : FamilyTables::backupTables()) {
        if (!shop.tableExists(table.name.toStdString())) {
            continue;
        }
        out.write(first ? "\"" : ",\"");
        first = false;
        out.write(table.name.toUtf8() + "\":");
        writeTable(shop, out, table.name);
    }
    out.write("}}");
    say(QStringLiteral("Wrote %1 bytes").arg(out.size()));
    return 0;
}

// A malformed backup (see the usage above), written a megabyte at a time.
int malformed(const QString& kind, const QString& outPath, qint64 megabytes) {
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    if (kind == QLatin1String("deep")) {
        out.write(R"({"success":true,"message":)");
        const QByteArray opened(1024 * 1024, '[');
        for (qint64 written = 0; written < megabytes; ++written) {
            out.write(opened);
        }
    } else if (kind == QLatin1String("wide")) {
        out.write(R"({"success":true,"data":{"categories":[{"id":1)");
        for (int member = 0; member < 320000; ++member) {
            out.write(",\"k" + QByteArray::number(member) + "\":" + QByteArray::number(member));
        }
        out.write("}]}}");
    } else {
        return 2;
    }
    say(QStringLiteral("Wrote %1 bytes").arg(out.size()));
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: answer_memory serve-oversized BYTES [--announce] | serve-file FILE | fetch URL "
                 "LIMIT_MB [SECONDS] | restore URL [SECONDS] | backup-of SHOP_DB OUT | malformed deep|wide OUT "
                 "[MB]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("serve-oversized")) {
        return serveOversized(args[1].toLongLong(), args.contains(QStringLiteral("--announce")));
    }
    if (args.size() == 2 && args[0] == QLatin1String("serve-file")) {
        return serveFile(args[1]);
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("fetch")) {
        if (args.size() == 4) {
            ApiClient::setTimeLimit(std::chrono::seconds(args[3].toInt()));
        }
        return QCoro::waitFor(fetch(args[1], args[2].toLongLong()));
    }
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("restore")) {
        if (args.size() == 3) {
            ApiClient::setTimeLimit(std::chrono::seconds(args[2].toInt()));
        }
        return QCoro::waitFor(restore(args[1]));
    }
    if (args.size() == 3 && args[0] == QLatin1String("backup-of")) {
        return backupOf(args[1], args[2]);
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("malformed")) {
        const int outcome = malformed(args[1], args[2], args.size() == 4 ? args[3].toLongLong() : 400);
        return outcome == 2 ? usage() : outcome;
    }
    return usage();
}
