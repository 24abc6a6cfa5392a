/*
 * Starts the account server as a console program: it reads the port, the store file and an
 * optional release folder from the command line, then builds the server, binds it and enters the
 * event loop. The release folder is read once before the server exists, so a bad one stops the
 * start. Exit code 2 means a refused argument, 1 a failed start.
 */
#include "dev_account_server.h"
#include "dev_release_folder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dev_account_server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Development account server, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption storeOption(QStringLiteral("db"), QStringLiteral("SQLite file of the server's data."),
                                         QStringLiteral("file"), QStringLiteral(":memory:"));
    const QCommandLineOption releaseOption(
        QStringLiteral("release-dir"),
        QStringLiteral("Folder of the release to offer: latest.json, the installer and its .sig."),
        QStringLiteral("folder"));
    parser.addOption(portOption);
    parser.addOption(storeOption);
    parser.addOption(releaseOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range is checked before the cast to quint16 below: 65536 would wrap to 0 and ask for any
    // free port instead.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "Not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString releaseFolder = parser.value(releaseOption);
    if (!releaseFolder.isEmpty()) {
        QString problem;
        if (!DevReleaseFolder(releaseFolder).read(&problem)) {
            std::fprintf(stderr, "The release folder cannot be offered: %s\n", qPrintable(problem));
            return 2;
        }
    }
    try {
        DevAccountServer server(parser.value(storeOption));
        server.setReleaseFolder(releaseFolder);
        // With port 0 the system picks one, so the bound port is printed, not the requested one; 0
        // as a result means failure.
        const quint16 bound = server.listen(static_cast<quint16>(port));
        if (bound == 0) {
            std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
            return 1;
        }
        std::printf("Listening on http://127.0.0.1:%u\n", bound);
        if (!releaseFolder.isEmpty()) {
            std::printf("Offering the release in %s\n", qPrintable(releaseFolder));
        }
        // exec() blocks, and stdout into a pipe is usually block-buffered: without the flush a
        // parent process would wait for the port line.
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The development server cannot start: %s\n", error.what());
        return 1;
    }
}
