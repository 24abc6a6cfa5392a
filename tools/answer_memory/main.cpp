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
//                                                     the server would answer for it
//
// The servers print "Listening on http://127.0.0.1:PORT" and run until stopped.

#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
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
    const BackupRebuild::WriteMark mark = BackupRebuild::markWrites();
    const QString path = BackupFile::prepare();
    try {
        co_await RemoteSyncService::fullSyncInto(QStringLiteral("any"), path);
    } catch (const std::exception& error) {
        say(QStringLiteral("Download failed: ") + AppError::messageOf(error));
        BackupFile::remove(path);
        co_return 1;
    }
    say(QStringLiteral("Received %1 bytes into the file").arg(QFileInfo(path).size()));
    int outcome = 0;
    try {
        const bool holds = BackupStream::holdsRowsOf(path, FamilyTables::businessTables());
        say(QStringLiteral("Holds business rows: %1").arg(holds ? "yes" : "no"));
        BackupRebuild::Source source;
        source.path = path;
        source.families = BackupFamilies::all();
        source.users = BackupFamilies::users();
        const QJsonObject owner = ownerOf(path);
        source.isSignedIn = [owner](const QJsonObject& account) { return account == owner; };
        const BackupRebuild::Result result = co_await BackupRebuild::runApart(source, mark);
        qint64 rows = 0;
        for (const int count : result.counts) {
            rows += count;
        }
        say(QStringLiteral("Restored %1 rows (orders %2)")
                .arg(rows)
                .arg(result.counts.value(QStringLiteral("orders"))));
    } catch (const std::exception& error) {
        say(QStringLiteral("Restore failed: ") + AppError::messageOf(error));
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

void writeTable(SQLite::Database& shop, QFile& out, const QString& table) {
    SQLite::Statement rows(shop, ("SELECT * FROM \"" + table + "\"").toStdString());
    out.write("[");
    bool first = true;
    while (rows.executeStep()) {
        out.write(first ? "" : ",");
        first = false;
        out.write(QJsonDocument(rowObject(rows)).toJson(QJsonDocument::Compact));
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

int usage() {
    std::fprintf(stderr,
                 "usage: answer_memory serve-oversized BYTES [--announce] | serve-file FILE | fetch URL "
                 "LIMIT_MB [SECONDS] | restore URL [SECONDS] | backup-of SHOP_DB OUT\n");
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
    return usage();
}
