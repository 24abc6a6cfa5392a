// release_signer: the key pair of the program's updates, and the signatures of its installers.
//
//   release_signer keygen SECRET_FILE        makes a key pair: the secret key goes to SECRET_FILE
//                                            (readable by you alone; never overwritten), the
//                                            public key is printed for "update/public_key"
//   release_signer public SECRET_FILE        prints the public key of a secret key
//   release_signer sign SECRET_FILE FILE     writes FILE.sig, the signature the program checks
#include "release_signing.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <stdexcept>

namespace {
int usage() {
    std::fprintf(stderr, "usage: release_signer keygen SECRET_FILE\n"
                         "       release_signer public SECRET_FILE\n"
                         "       release_signer sign SECRET_FILE FILE\n");
    return 2;
}

QByteArray readSecret(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) ||
        file.write(text) != text.size() || !file.commit()) {
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    }
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments().mid(1);
    try {
        if (words.size() == 2 && words.at(0) == QLatin1String("keygen")) {
            const QString secretPath = words.at(1);
            if (QFile::exists(secretPath)) {
                std::fprintf(stderr, "%s exists already; it is not overwritten\n", qPrintable(secretPath));
                return 1;
            }
            const ReleaseSigning::KeyPair pair = ReleaseSigning::newKeyPair();
            writeFile(secretPath, pair.secretKey + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            std::printf("%s\n", pair.publicKey.constData());
            return 0;
        }
        if (words.size() == 2 && words.at(0) == QLatin1String("public")) {
            std::printf("%s\n", ReleaseSigning::publicKeyOf(readSecret(words.at(1))).constData());
            return 0;
        }
        if (words.size() == 3 && words.at(0) == QLatin1String("sign")) {
            const QString target = words.at(2);
            const QByteArray signature = ReleaseSigning::signFile(target, readSecret(words.at(1)));
            const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther;
            writeFile(target + QStringLiteral(".sig"), signature + '\n', readable);
            std::printf("%s.sig\n", qPrintable(target));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "release_signer: %s\n", error.what());
        return 1;
    }
    return usage();
}
