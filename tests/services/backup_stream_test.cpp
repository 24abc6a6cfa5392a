/*
 * Checks the streaming read of a backup: each test writes its JSON to a numbered file in a
 * temporary folder, reads it through BackupStream and compares the outline, the recorded events or
 * the refusal with what it expects. The recording handlers fill a Seen they hold by reference, so
 * it has to live until the read is over. A slot ending in _data fills a table, and Qt then runs
 * the slot of the same name once for each row. Refusals arrive as AppError, whose text carries the
 * reason and the byte.
 */
#include "core/shell/app_error.h"
#include "services/backup_stream.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// What the handlers were given, in order: "list users", "row {...}", "end".
struct Seen {
    QStringList events;
    // The elements of all wanted lists go into this one sequence, so a test tells them apart by
    // position: after two users, index 2 is the first category.
    QList<QJsonValue> elements;
};

// A wanted name includes its place: "data.sims" for a list inside data, plain "users" for one at
// the top. The list of names is copied into the handler, while seen is not.
BackupStream::Handlers recording(Seen& seen, const QStringList& wanted) {
    BackupStream::Handlers handlers;
    handlers.listBegins = [&seen, wanted](const QString& key, bool inData) {
        const QString name = (inData ? QStringLiteral("data.") : QString()) + key;
        seen.events.append(QStringLiteral("list ") + name);
        // The event is logged before the answer is given, so a declined list still leaves its
        // "list" entry, but no elements and no "end".
        return wanted.contains(name);
    };
    handlers.element = [&seen](const QJsonValue& element) {
        seen.elements.append(element);
        return true;
    };
    handlers.listEnds = [&seen] { seen.events.append(QStringLiteral("end")); };
    return handlers;
}
} // namespace

// The backup read from its file one row at a time.
class BackupStreamTest : public QObject {
    Q_OBJECT

private slots:
    // Each row comes as Qt's own reader reads it (whole numbers past the signed range, fractions,
    // nested values, escapes); lists nobody wants and keys outside the outline are passed over.
    void rowsComeAsTheDocumentHoldsThem() {
        // 9223372036854775807 is the largest qint64, and 18446744073709551615 no longer fits one,
        // so the two numbers take different paths through a reader of whole numbers.
        const QByteArray row =
            "{\"id\":7,\"name\":\"Chai \\u0022Doodh\\u0022 \\u0628\\n\",\"big\":9223372036854775807,\"bigger\":18446744073709551615,"
            "\"frac\":2.5,\"huge\":1e300,\"neg\":-12,\"flag\":false,\"none\":null,\"tags\":[1,{\"a\":[true,\"x\"]}]}";
        // The users inside "message" must raise no event, as they are neither at the top nor in
        // data. The sims are announced and declined; products is a number, so no list begins
        // there.
        const QByteArray text = "{\"message\":{\"users\":[{\"id\":99}]},\"users\":[{\"id\":1,\"email\":\"a@b.c\"},{\"id\":2}],"
                                "\"data\":{\"categories\":[" +
                                row + ",\"not a row\"],\"sims\":[{\"id\":3}],\"products\":5},\"success\":true}";
        Seen seen;
        const BackupStream::Outline outline =
            BackupStream::read(write(text), recording(seen, {QStringLiteral("users"), QStringLiteral("data.categories")}));
        QVERIFY(outline.success);
        QVERIFY(outline.dataIsObject);
        QVERIFY(!outline.stopped);
        QCOMPARE(seen.events, (QStringList{"list users", "end", "list data.categories", "end", "list data.sims"}));
        // Two users and two categories: the bare text counts too, because an element of a wanted
        // list is handed over even when it is no object.
        QCOMPARE(seen.elements.size(), 4);
        QCOMPARE(seen.elements.at(0), QJsonValue(QJsonObject{{"id", 1}, {"email", "a@b.c"}}));
        QCOMPARE(seen.elements.at(2), QJsonValue(QJsonDocument::fromJson(row).object()));
        QCOMPARE(seen.elements.at(3), QJsonValue(QStringLiteral("not a row")));
    }

    void theOutlineIsReadAsItStands_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("dataIsObject");
        QTest::newRow("a backup") << QByteArray("{\"success\":true,\"data\":{}}") << true << true;
        // The text "true" is not the JSON value true, so it must not count as success.
        QTest::newRow("success as text") << QByteArray("{\"success\":\"true\",\"data\":{}}") << false << true;
        QTest::newRow("no success") << QByteArray("{\"data\":{}}") << false << true;
        QTest::newRow("data as a list") << QByteArray("{\"success\":true,\"data\":[]}") << true << false;
        QTest::newRow("no data") << QByteArray("{\"success\":true}") << true << false;
    }

    void theOutlineIsReadAsItStands() {
        QFETCH(QByteArray, text);
        QFETCH(bool, success);
        QFETCH(bool, dataIsObject);
        Seen seen;
        // Nothing is wanted, so the outline has to come from the top-level keys alone.
        const BackupStream::Outline outline = BackupStream::read(write(text), recording(seen, {}));
        QCOMPARE(outline.success, success);
        QCOMPARE(outline.dataIsObject, dataIsObject);
    }

    // A file that is not one well-formed object, or holds a value past the limits, is refused with
    // the byte where reading stopped, whatever was read before it.
    void anUnreadableFileIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // Leaves the object, data and the categories open after one whole row. The cases built on
        // it close them with "]}}", except where being cut short is the fault itself.
        const QByteArray start = "{\"success\":true,\"data\":{\"categories\":[{\"id\":1},";
        QTest::newRow("cut short") << start + "{\"id\":2,\"na" << "Missing a closing quotation mark in string.";
        QTest::newRow("a missing comma") << start + "{\"id\":2 \"name\":\"x\"}]}}"
                                         << "Missing a comma or '}' after an object member.";
        // The bytes FF and FE occur nowhere in valid UTF-8.
        QTest::newRow("bytes that are not UTF-8") << start + "{\"name\":\"\xff\xfe\"}]}}"
                                                  << "Invalid encoding in string.";
        QTest::newRow("something after its end")
            << QByteArray("{\"success\":true,\"data\":{}} {\"success\":true}")
            << "The document root must not be followed by other values.";
        QTest::newRow("a list, not an object") << QByteArray("[{\"success\":true}]") << "the answer is not an object";
        QTest::newRow("empty") << QByteArray() << "The document is empty.";
        QTest::newRow("a text of 17 MB")
            << start + "{\"name\":\"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}]}}"
            << "a value larger than 16 MB";
        // Each part is 8,190 letters, two quotes and a comma, 8,193 bytes; 17 * 128 = 2,176 of
        // them make 17,827,968 bytes. No single text is large, and the 2,177 values stay under the
        // limit of 4,096, so the size of the row is what refuses it.
        QTest::newRow("a row of 17 MB in texts of 8 KB")
            << start + "{\"list\":[" + repeated("\"" + QByteArray(8190, 'x') + "\",", 17 * 128) + "1]}]}}"
            << "a row larger than 16 MB";
        QTest::newRow("a row nested deeper than 1024 levels")
            << start + "{\"deep\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}]}}"
            << "a row nested deeper than 1024 levels";
        // These brackets stay open, so the depth has to stop the read before the missing ends do.
        QTest::newRow("a list of 100,000 levels outside any row")
            << "{\"success\":true,\"other\":" + QByteArray(100000, '[') + "}" << "a value nested deeper than 1024 levels";
        // Passed over, but the reader keeps a little of each open level.
        QTest::newRow("1,100 levels closed again under a key passed over")
            << "{\"success\":true,\"other\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + ",\"data\":{}}"
            << "a value nested deeper than 1024 levels";
        QTest::newRow("1,100 levels in a table nobody asked for")
            << "{\"success\":true,\"data\":{\"sims\":[" + QByteArray(1100, '[') + QByteArray(1100, ']') + "]}}"
            << "a value nested deeper than 1024 levels";
        QTest::newRow("a row of 320,000 keys (4 MB)")
            << start + "{" + numberedMembers(320000) + "}]}}"
            << "a row of more than 4096 values";
        // 4,095 times "1," and the last 1 are 4,096 numbers; the list holding them is one value
        // more.
        QTest::newRow("a row of 4,097 values in a list")
            << start + "{\"list\":[" + repeated("1,", 4095) + "1]}]}}"
            << "a row of more than 4096 values";
    }

    void anUnreadableFileIsRefused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        Seen seen;
        try {
            BackupStream::read(write(text), recording(seen, {QStringLiteral("data.categories")}));
            QFAIL("the file must be refused");
        } catch (const AppError& error) {
            // The byte number itself is left open: the message is compared up to " at byte ".
            QVERIFY2(error.message().startsWith(QStringLiteral("The backup could not be read (") + reason + " at byte "),
                     qPrintable(error.message()));
        }
    }

    // A row at the bounds is read whole: 4,096 values, the file nested 1,024 levels deep.
    void aRowAtTheBoundsIsRead_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("members");
        // Each member counts as one value and the row object does not, so 4,096 members just fit.
        QTest::newRow("4,096 members") << "{" + numberedMembers(4096) + "}" << 4096;
        // The backup's object, "data", the list and the row are its first 4 levels.
        QTest::newRow("nested 1,024 levels deep")
            << "{\"deep\":" + QByteArray(1020, '[') + QByteArray(1020, ']') + "}" << 1;
    }

    void aRowAtTheBoundsIsRead() {
        QFETCH(QByteArray, row);
        QFETCH(int, members);
        Seen seen;
        BackupStream::read(write("{\"success\":true,\"data\":{\"categories\":[" + row + "]}}"),
                           recording(seen, {QStringLiteral("data.categories")}));
        QCOMPARE(seen.elements.size(), 1);
        QCOMPARE(seen.elements.first().toObject().size(), members);
    }

    // What a handler raises stops reading and reaches the caller as it is.
    void aHandlerFailureGoesThrough() {
        // listEnds stays unset: the first element raises, so reading does not get to the end of
        // the list.
        BackupStream::Handlers handlers;
        handlers.listBegins = [](const QString&, bool) { return true; };
        handlers.element = [](const QJsonValue&) -> bool { throw AppError(QStringLiteral("disk full")); };
        try {
            BackupStream::read(write("{\"users\":[{\"id\":1},{\"id\":2}]}"), handlers);
            QFAIL("the handler's failure must go through");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("disk full"));
        }
    }

    // The look for a business row stops at the first, whatever follows it.
    void theLookForRowsStopsAtTheFirst_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("holds");
        // The sims are not among the tables asked for and are passed over; the product answers the
        // question before the cut-off order is reached, which a full read would refuse.
        QTest::newRow("a product, then an unreadable rest")
            << QByteArray("{\"users\":[{\"id\":1}],\"data\":{\"sims\":[{\"id\":4}],\"products\":[{\"id\":2}],\"orders\":[{\"id\":")
            << true;
        // An empty products list holds no row, so it does not count as found.
        QTest::newRow("only other tables' rows")
            << QByteArray("{\"users\":[{\"id\":1}],\"data\":{\"sims\":[{\"id\":4}],\"products\":[]}}") << false;
        QTest::newRow("a list of that name outside data")
            << QByteArray("{\"products\":[{\"id\":2}],\"data\":{}}") << false;
        QTest::newRow("the table's rows not in a list")
            << QByteArray("{\"data\":{\"products\":{\"id\":2}}}") << false;
    }

    void theLookForRowsStopsAtTheFirst() {
        QFETCH(QByteArray, text);
        QFETCH(bool, holds);
        // The tables go by their bare names here, without the "data." the recording handlers put
        // in front.
        QCOMPARE(BackupStream::holdsRowsOf(write(text), {QStringLiteral("products"), QStringLiteral("orders")}),
                 holds);
    }

private:
    // "\"k0\":0,\"k1\":1,…": an object's members.
    static QByteArray numberedMembers(int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            // Every member but the first brings its own comma, so none is left over at the end,
            // and a count of 0 gives an empty text.
            text += (i == 0 ? "\"k" : ",\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        }
        return text;
    }

    static QByteArray repeated(const QByteArray& part, int times) {
        QByteArray text;
        // Reserved in one go, as some texts grow to 17 MB and would otherwise be moved while they
        // are built.
        text.reserve(part.size() * times);
        for (int i = 0; i < times; ++i) {
            text.append(part);
        }
        return text;
    }

    // The counter lives as long as the test object, so each call gets a new file: backup-1.json,
    // backup-2.json and so on. A failed or short write ends the whole run, since a truncated
    // backup would be judged as if it were the intended one.
    QString write(const QByteArray& text) {
        const QString path = folder.filePath(QStringLiteral("backup-%1.json").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            qFatal("cannot write the test's backup");
        }
        return path;
    }

    QTemporaryDir folder;
    int files = 0;
};

QTEST_GUILESS_MAIN(BackupStreamTest)
#include "backup_stream_test.moc"
