/*
 * Tests the business card of the settings page: picking a logo, showing a stored one, and saving
 * the required fields. Small helpers write real files, from proper pictures to bytes that only
 * look like one, and pickLogo() hands their paths to the card in place of a file dialog. An
 * accepted pick is followed from the new file in the logos folder through the edit copy and the
 * box to the saved settings. A refused one must leave all of these empty. The logos folder and the
 * file chooser outlast a single test, so init() empties the one and cleanup() resets the other.
 */
#include "core/network/logo_validator.h"
#include "core/widgets/image_file_picker.h"
#include "desktop_screens/dashboard_screen/settings/widgets/business_section.h"
#include "desktop_screens/dashboard_screen/settings/widgets/logo_box.h"
#include "support/log_capture.h"
#include "support/settings_page_case.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QtTest>

namespace {
// A picture written where a user keeps pictures (outside the logos folder).
QString pictureFile(const QString& folder, const QString& name, const QSize& size, const char* format) {
    // QImage::save() does not create folders, so the folder has to exist first.
    QDir().mkpath(folder);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x08, 0x91, 0xB2));
    const QString path = QDir(folder).filePath(name);
    // The format is given explicitly, so the file's contents do not depend on the ending of its
    // name.
    image.save(path, format);
    return path;
}

// Writes the bytes exactly as given, whatever the name promises, so a "shop.png" can hold plain
// text. The file is closed when the function returns, so the contents are complete before a caller
// uses the path.
QString bytesFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A PNG whose header claims a picture of width × height pixels, without its pixels: decoding it
// would need far more memory than the image reader allows.
QByteArray claimedHugePng(quint32 width, quint32 height) {
    // The CRC-32 that PNG puts at the end of each chunk, worked out bit by bit. The mask 0 - (crc
    // & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial is applied
    // only when a one is shifted out.
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= static_cast<quint8>(byte);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    // PNG stores its numbers with the highest byte first, whatever the machine does: 40000 is
    // 0x9C40 and becomes 00 00 9C 40.
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int index = 0; index < 4; ++index) {
            bytes[index] = static_cast<char>((value >> (24 - 8 * index)) & 0xFF);
        }
        return bytes;
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, while the
    // checksum covers type and data: for IHDR that is a length of 13 and a checksum over 17 bytes.
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        return bigEndian(static_cast<quint32>(data.size())) + type + data + bigEndian(crc32(type + data));
    };
    // Two numbers of 4 bytes and 5 more bytes make the 13 that an IHDR needs. The length 5 is
    // spelled out because the bytes contain zeros, at which a plain C string would end.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Header and end mark follow each other with no pixel data between them. The file is therefore
    // tiny and passes a check of its size in bytes; only its claimed dimensions are huge.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", QByteArray());
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A 1 × 1 GIF picture (Qt reads GIF but does not write it).
QByteArray gifBytes() {
    // The length 43 is given because the data contains zero bytes; without it the array would stop
    // at the first of them.
    return QByteArray(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
        "D\x01\x00;",
        43);
}

// Counts only names of the form logo_*.jpg, sorted by name. A folder that does not exist gives an
// empty list, which is what a test sees when nothing was stored.
QStringList logoFiles() {
    return QDir(LogoValidator::logosFolder())
        .entryList({QStringLiteral("logo_*.jpg")}, QDir::Files, QDir::Name);
}
} // namespace

// The business card: the logo picked and converted, what its box shows for each kind of stored logo,
// and the required fields.
class BusinessSectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    BusinessSection* section() const { return find<BusinessSection>(QStringLiteral("businessSection")); }
    QString boxText() const { return find<QLabel>(QStringLiteral("logoBoxText"))->text(); }
    QString picked() const { return env.path(QStringLiteral("Pictures")); }

    // Picks a file (or cancels with nothing) through "Upload Logo" and waits for the pick to end.
    void pickLogo(const std::optional<QString>& path) {
        // Answers for the file dialog, which would otherwise block the test. The path is captured
        // by value because the chooser stays in place after this function has returned, until
        // cleanup() takes it out.
        ImageFilePicker::setChooser([path](QWidget*) { return path; });
        // The spy has to exist before the click, since a pick may end during the click itself.
        // That is also why the count is looked at first: wait() only notices a signal that comes
        // after it starts.
        QSignalSpy ended(section(), &BusinessSection::logoPicked);
        click(QStringLiteral("uploadLogoButton"));
        QVERIFY(ended.count() > 0 || ended.wait(5000));
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() {
        startCase();
        // Starts each row with no logos, so that the tests can count files and expect exactly one
        // or two.
        QDir(LogoValidator::logosFolder()).removeRecursively();
        signInOwner(false);
    }
    void cleanup() {
        ImageFilePicker::setChooser({});
        endCase();
    }

    void pickedLogo_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("stored"); // the JPEG's size; empty when nothing is stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal"); // the toast of a refused pick
        // The source is 1200 × 800, so the width is halved to 600 and the height follows from 800
        // to 400.
        QTest::newRow("wider than 600") << "wide" << QSize(600, 400) << QString() << QString();
        QTest::newRow("600 wide") << "narrow" << QSize(600, 250) << QString() << QString();
        // A small picture is converted but not enlarged: 1 × 1 stays 1 × 1.
        QTest::newRow("GIF") << "gif" << QSize(1, 1) << QString() << QString();
        QTest::newRow("dialog cancelled") << "cancel" << QSize() << "No Logo" << QString();
        // Refused, nothing copied: the logos folder only holds pictures that print.
        QTest::newRow("not a picture") << "undecodable" << QSize() << "No Logo"
                                       << "Choose a PNG, JPEG or GIF picture.";
        QTest::newRow("40000 x 40000 claimed") << "huge" << QSize() << "No Logo"
                                               << "Choose a PNG, JPEG or GIF picture.";
        QTest::newRow("over 2 MB") << "large" << QSize() << "No Logo"
                                   << "The picture is larger than 2 MB.";
        QTest::newRow("network share") << "share" << QSize() << "No Logo"
                                       << "Choose a picture stored on this computer.";
    }

    void pickedLogo() {
        QFETCH(QString, kind);
        QFETCH(QSize, stored);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QVERIFY(openSettings());
        // Stays empty for the "cancel" kind, which has no branch below: an empty path is the
        // chooser's way of saying that nothing was picked.
        std::optional<QString> path;
        if (kind == QLatin1String("wide")) {
            path = pictureFile(picked(), QStringLiteral("shop.png"), QSize(1200, 800), "PNG");
        } else if (kind == QLatin1String("narrow")) {
            path = pictureFile(picked(), QStringLiteral("shop.png"), QSize(600, 250), "PNG");
        } else if (kind == QLatin1String("gif")) {
            path = bytesFile(picked(), QStringLiteral("shop.gif"), gifBytes());
        } else if (kind == QLatin1String("undecodable")) {
            path = bytesFile(picked(), QStringLiteral("shop.png"), QByteArrayLiteral("not a picture at all"));
        } else if (kind == QLatin1String("huge")) {
            path = bytesFile(picked(), QStringLiteral("shop.png"), claimedHugePng(40000, 40000));
        } else if (kind == QLatin1String("large")) {
            // A proper picture with maxBytes zeros behind it. The total is over the limit by the
            // size of the small PNG, and the start is still a valid picture, so the refusal comes
            // from the size and not from the contents.
            QByteArray bytes =
                bytesOf(pictureFile(picked(), QStringLiteral("small.png"), QSize(10, 10), "PNG"));
            bytes.append(QByteArray(LogoValidator::maxBytes, '\0'));
            path = bytesFile(picked(), QStringLiteral("shop.png"), bytes);
        } else if (kind == QLatin1String("share")) {
            // No such file is made: the path alone has to be enough for the refusal.
            path = QStringLiteral("//fileserver/pictures/shop.png");
        }
        pickLogo(path);
        // Holds after a refused or cancelled pick too: the card must be ready for another try.
        QVERIFY(!section()->isProcessingLogo());
        QVERIFY(find<QPushButton>(QStringLiteral("uploadLogoButton"))->isEnabled());
        const QStringList files = logoFiles();
        // QSize() is -1 × -1 and so not valid, which marks the rows where nothing may be stored.
        if (!stored.isValid()) {
            QVERIFY(files.isEmpty());
            QVERIFY(!settings().editCopy().logoPath.has_value());
            QCOMPARE(section()->pickedLogoPath(), std::optional<QString>());
            QCOMPARE(boxText(), shown);
            expectToast(refusal);
            return;
        }
        QCOMPARE(files.size(), 1);
        const QString logo = QDir(LogoValidator::logosFolder()).filePath(files.first());
        QCOMPARE(settings().editCopy().logoPath, std::optional<QString>(logo));
        QCOMPARE(section()->pickedLogoPath(), std::optional<QString>(logo));
        LogoBox* box = section()->logoBox();
        // The box loads its picture on its own time, so its state is compared only after loading
        // has ended.
        QTRY_VERIFY(box->state() != LogoBox::State::loading);
        // Reads the stored file itself: whether a PNG or a GIF was picked, the result has to be a
        // JPEG of the expected size.
        QImageReader reader(logo);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), stored);
        QCOMPARE(box->state(), LogoBox::State::picture);
        // The path reaches the stored settings with the card's save.
        typeRequiredBusiness();
        // The save is refused while the name, phone or address is blank, so they are filled in
        // first.
        click(QStringLiteral("saveBusinessButton"));
        QTRY_COMPARE(storedSettings().value_or(Settings()).logoPath, std::optional<QString>(logo));
    }

    // A second pick after a save makes a new file; the first stays.
    void everyPickMakesANewFile() {
        QVERIFY(openSettings());
        pickLogo(pictureFile(picked(), QStringLiteral("one.png"), QSize(300, 300), "PNG"));
        typeRequiredBusiness();
        click(QStringLiteral("saveBusinessButton"));
        // After the save the card offers an edit button. The section is looked up again once that
        // has been clicked, because the form from before the save need not be the same widget.
        QTRY_VERIFY(find(QStringLiteral("businessEditButton")));
        click(QStringLiteral("businessEditButton"));
        QTRY_VERIFY(section());
        pickLogo(pictureFile(picked(), QStringLiteral("two.png"), QSize(300, 300), "PNG"));
        QCOMPARE(logoFiles().size(), 2);
    }

    void storedLogo_data() {
        QTest::addColumn<QString>("kind");
        // The state travels as an int, so the enum needs no registration with Qt's meta type
        // system to be a test column.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << "none" << int(LogoBox::State::noLogo) << "No Logo";
        QTest::newRow("in the logos folder") << "kept" << int(LogoBox::State::picture) << QString();
        QTest::newRow("deleted since") << "deleted" << int(LogoBox::State::notFound) << "Logo not found";
        QTest::newRow("outside the logos folder")
            << "outside" << int(LogoBox::State::failed) << "Logo load failed";
        QTest::newRow("plain http address") << "http" << int(LogoBox::State::failed) << "Logo load failed";
        QTest::newRow("network share") << "share" << int(LogoBox::State::failed) << "Logo load failed";
    }

    // What the box shows for a stored logo path; a file outside the logos folder and a plain http
    // address are never read.
    void storedLogo() {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QString, shown);
        Settings row;
        if (kind == QLatin1String("kept")) {
            row.logoPath = pictureFile(LogoValidator::logosFolder(), QStringLiteral("logo_1.jpg"),
                                       QSize(200, 100), "JPG");
        } else if (kind == QLatin1String("deleted")) {
            // Only the path is stored and no file is written, which is how a logo deleted later
            // looks to the box.
            row.logoPath = QDir(LogoValidator::logosFolder()).filePath(QStringLiteral("logo_2.jpg"));
        } else if (kind == QLatin1String("outside")) {
            row.logoPath = pictureFile(picked(), QStringLiteral("elsewhere.png"), QSize(200, 100), "PNG");
        } else if (kind == QLatin1String("http")) {
            // The address points at the test's own server, so any attempt to fetch the logo would
            // appear among its requests.
            row.logoPath = server.origin() + QStringLiteral("/logo.png");
        } else if (kind == QLatin1String("share")) {
            row.logoPath = QStringLiteral("//fileserver/logos/logo_1.jpg");
        }
        LocalSettingsService::instance().init();
        // The row is saved before the page opens, because the box takes its logo from the settings
        // found then.
        LocalSettingsService::instance().saveBusiness(row);
        // Listens from before the page is opened, so the message about an unread logo is caught as
        // well.
        LogCapture log;
        QVERIFY(openSettings());
        LogoBox* box = section()->logoBox();
        QTRY_VERIFY(box->state() != LogoBox::State::loading);
        QCOMPARE(int(box->state()), state);
        // The picture row expects no text, so nothing is compared there.
        if (!shown.isEmpty()) {
            QCOMPARE(boxText(), shown);
        }
        if (kind == QLatin1String("outside")) {
            QVERIFY(log.mentions(QStringLiteral("Logo not read")));
        }
        if (kind == QLatin1String("http")) {
            // A failed state alone could also come from a request that went wrong; the empty list
            // shows that none was sent.
            QVERIFY(server.requests().isEmpty());
        }
    }

    void requiredFields_data() {
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<bool>("stored");
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("leading blanks") << "  Corner Shop" << true;
    }

    // The name, phone and address must hold more than blanks; what is typed is stored as typed.
    void requiredFields() {
        QFETCH(QString, companyName);
        QFETCH(bool, stored);
        QVERIFY(openSettings());
        typeRequiredBusiness();
        // Typed after the helper has filled all required fields, so the company name is the only
        // thing that decides whether the save goes through.
        type(QStringLiteral("companyNameField"), companyName);
        type(QStringLiteral("websiteField"), QString());
        AppNotifier::reset();
        click(QStringLiteral("saveBusinessButton"));
        QTRY_VERIFY(lastToast().has_value());
        if (!stored) {
            QCOMPARE(lastToast()->type, AppNotifType::warning);
            QCOMPARE(lastToast()->message, QStringLiteral("Company name, phone & address are required"));
            // A refused save writes no row at all, not even the fields that were filled in
            // properly.
            QVERIFY(!storedSettings().has_value());
            return;
        }
        QCOMPARE(lastToast()->message, QStringLiteral("Business settings saved"));
        // Blanks count only in the check and are not cut off: "  Corner Shop" is stored with its
        // two leading blanks.
        QCOMPARE(storedSettings()->companyName, std::optional<QString>(companyName));
        // A cleared website is stored as an empty text and not as a missing value.
        QCOMPARE(storedSettings()->website, std::optional<QString>(QString()));
    }
};

QTEST_MAIN(BusinessSectionTest)
#include "business_section_test.moc"
