/*
 * Makes Ed25519 key pairs and signs bytes or files through libsodium's multi-part calls, which
 * hash the message before signing it. The public methods start libsodium first, and those given a
 * secret key decode and check it before any other work. Signing feeds the message into a
 * crypto_sign_state, which finish closes and turns into base64. How the message is cut into pieces
 * does not change the hash, so signBytes and signFile agree on the same content.
 */
#include "release_signing.h"

#include <QFile>
#include <sodium.h>
#include <stdexcept>

namespace {
// sodium_init returns 1 when the library is already running, so repeated calls pass and only a
// negative result is a failure.
void startSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
}

// Trimming lets a key read from a text file keep its final newline. The size check matters because
// libsodium takes a bare pointer and reads 64 bytes from it whatever the array holds.
QByteArray secretKeyBytes(const QByteArray& secretKey) {
    const auto decoded =
        QByteArray::fromBase64Encoding(secretKey.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_SECRETKEYBYTES) {
        throw std::runtime_error("not a secret key of this tool (base64 of 64 bytes)");
    }
    return decoded.decoded;
}

const unsigned char* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray finish(crypto_sign_state& state, const QByteArray& key) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             bytesOf(key));
    return signature.toBase64();
}
} // namespace

ReleaseSigning::KeyPair ReleaseSigning::newKeyPair() {
    startSodium();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
    KeyPair pair{publicKey.toBase64(), secretKey.toBase64()};
    // Only the raw copy is wiped; the base64 text in pair is a separate buffer that the caller now
    // owns.
    sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size()));
    return pair;
}

QByteArray ReleaseSigning::publicKeyOf(const QByteArray& secretKey) {
    startSodium();
    const QByteArray key = secretKeyBytes(secretKey);
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    // An Ed25519 secret key here is the 32-byte seed followed by the 32-byte public key, so the
    // public half is copied out.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()), bytesOf(key));
    return publicKey.toBase64();
}

QByteArray ReleaseSigning::signBytes(const QByteArray& bytes, const QByteArray& secretKey) {
    startSodium();
    const QByteArray key = secretKeyBytes(secretKey);
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, bytesOf(bytes), static_cast<unsigned long long>(bytes.size()));
    return finish(state, key);
}

QByteArray ReleaseSigning::signFile(const QString& path, const QByteArray& secretKey) {
    startSodium();
    const QByteArray key = secretKeyBytes(secretKey);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0) {
            throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
        }
        if (read == 0) {
            break;
        }
        // Only the bytes just read count, as the rest of the buffer is old or uninitialized: a
        // file of 150000 bytes gives pieces of 65536, 65536 and 18928.
        crypto_sign_update(&state, bytesOf(piece), static_cast<unsigned long long>(read));
    }
    return finish(state, key);
}
