#pragma once

#include <QCoroTask>
#include <QString>

// Salted, slow password hashes for the users table: Argon2id, written as one self-describing text
// ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<digest>") that holds the scheme, the cost, the salt and
// the digest, so a stored hash can be told from any other text.
class PasswordHasher {
public:
    // A new hash of the password with a fresh random salt. Raises AppError when hashing fails (the
    // machine has too little memory for the cost).
    static QString hash(const QString& password);
    // Whether the password matches the stored hash. False for a text that is not a hash.
    static bool verify(const QString& storedHash, const QString& password);
    // The same two on a worker thread, awaited on the caller's: a hash at the program's cost takes a
    // good part of a second, and the window keeps drawing meanwhile. Same answers and errors.
    static QCoro::Task<QString> hashInBackground(QString password);
    static QCoro::Task<bool> verifyInBackground(QString storedHash, QString password);
    // Whether a stored text is in the hash form (as opposed to a plain password of earlier builds).
    static bool isHash(const QString& text);

    // The cost used for new hashes: the interactive limits of the library unless a test asked for
    // the lowest cost, which keeps the tests fast under the sanitizers. Never lowered in the program.
    static void useLowestCostForTests();
    static bool usesLowestCost();
};
