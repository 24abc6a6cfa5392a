#pragma once

#include <QByteArray>
#include <QString>

// The signatures of the program's installers: an Ed25519 key pair, and the detached Ed25519ph
// signature of a file (the file is hashed in pieces), all written in base64. The program checks
// an installer against the public key of "update/public_key" before it starts it.
class ReleaseSigning {
public:
    struct KeyPair {
        QByteArray publicKey; // base64, for "update/public_key"
        QByteArray secretKey; // base64; stays with whoever publishes releases
    };

    // Raises std::runtime_error when libsodium cannot start.
    static KeyPair newKeyPair();
    // The public key of a secret key (base64 both); raises std::runtime_error on a key that is not one.
    static QByteArray publicKeyOf(const QByteArray& secretKey);
    // The base64 signature of the bytes, or of the file's bytes; raises std::runtime_error on a key
    // that is not one or a file that cannot be read.
    static QByteArray signBytes(const QByteArray& bytes, const QByteArray& secretKey);
    static QByteArray signFile(const QString& path, const QByteArray& secretKey);
};
