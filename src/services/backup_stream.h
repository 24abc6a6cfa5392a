#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

// Reads a full backup of the account server from its file one row at a time, so that a backup of
// any size costs about one row of memory however large the file. The backup is one object:
// "success" (true for a backup), "users" (the list of the shop's accounts) and "data" (an object
// holding one list of rows per table, under the table's name); other keys, and lists of tables
// nobody asked for, are passed over without being built.
//
// A file that is not one well-formed JSON object (cut short, a missing comma, bytes that are not
// UTF-8, something after its end) is refused with the position where reading stopped, and so is a
// row (or any single value) larger than largestValueBytes or holding more than mostValuesInRow values
// (its members, and theirs), and a file nested deeper than deepestNesting anywhere, in the parts
// passed over too: such an answer costs no more memory than that, whatever its size.
class BackupStream {
public:
    static constexpr qint64 largestValueBytes = 16 * 1024 * 1024;
    static constexpr int deepestNesting = 1024;
    // A row of the widest table has a few dozen members.
    static constexpr int mostValuesInRow = 4096;

    // What the backup held besides its rows.
    struct Outline {
        // "success" was true.
        bool success = false;
        // "data" was an object.
        bool dataIsObject = false;
        // Reading stopped where a handler asked it to, before the end of the file.
        bool stopped = false;
    };

    struct Handlers {
        // A list begins: the accounts ("users", inData false) or a table's rows under "data". Answers
        // whether its elements are wanted; those of a list not wanted are not built.
        std::function<bool(const QString& key, bool inData)> listBegins;
        // One element of a wanted list as the backup holds it (a row is an object; anything else is
        // handed over as it is). Answers false to stop reading there.
        std::function<bool(const QJsonValue& element)> element;
        // The wanted list that began last has ended.
        std::function<void()> listEnds;
        // The share of the file read so far, from 0 to 1, now and then.
        std::function<void(double share)> progress;
    };

    // Reads the file through the handlers. Raises AppError when the file cannot be opened or is not
    // readable as above (naming the byte where reading stopped); what a handler raises goes through
    // as it is.
    static Outline read(const QString& path, const Handlers& handlers);

    // Whether a list of one of these tables under "data" holds an element; reading stops at the
    // first. Raises as read does when the file is refused before one is found.
    static bool holdsRowsOf(const QString& path, const QStringList& tables);
};
