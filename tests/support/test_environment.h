#pragma once

#include <QTemporaryDir>
#include <QString>

class MemorySecureStore;

// What every test starts from: standard folders in test mode, the database and the preferences in
// a fresh temporary folder, secrets in memory, a forgotten token, the default configuration, the
// usual request time limit and a connectivity monitor that says connected. Create one as a member of the test
// class.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString path(const QString& name) const { return _folder.filePath(name); }
    QString databasePath() const { return path(QStringLiteral("vazurir.db")); }
    MemorySecureStore& secureStore() { return *_secureStore; }

    // Closes the database and deletes its file, for a test that wants a new one.
    void resetDatabase();

private:
    QTemporaryDir _folder;
    MemorySecureStore* _secureStore = nullptr;
};
