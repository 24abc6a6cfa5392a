#include "core/app_routes.h"
#include "core/logo_validator.h"
#include "core/token_store.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/header_calculator_dialog.h"
#include "desktop_screens/pos/pos_header_brand.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

QByteArray headerPictureBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QString writeHeaderFile(const QString& folder, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("logo.png"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

HeaderCalculatorDialog* shownHeaderCalculator(QWidget* screen) {
    HeaderCalculatorDialog* found = nullptr;
    (void)QTest::qWaitFor([&] {
        found = screen->findChild<HeaderCalculatorDialog*>();
        return found != nullptr && found->isVisible();
    });
    return found;
}

} // namespace

using test_support::signInOwner;

// The till header: Ctrl+K and the calculator icon open a fresh calculator over the till only, and
// the brand shows the shop's logo only from the logos folder or a permitted address.
class PosHeaderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
    }

    // An earlier calculation is gone when the calculator opens again; keys typed on the keyboard
    // neither reach it nor the cart under it.
    void calculatorShortcut() {
        ShellFixture shell;
        signInOwner(shell);
        auto* screen = qobject_cast<PosScreen*>(shell.open(AppRoutes::pos));
        QVERIFY(screen);
        shell.root().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.root()));

        QTest::keyClick(screen, Qt::Key_K, Qt::ControlModifier);
        HeaderCalculatorDialog* calculator = shownHeaderCalculator(screen);
        QVERIFY(calculator);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("0"));
        for (const char* key : {"5", "+", "3"}) {
            QTest::mouseClick(calculator->key(QString::fromUtf8(key)), Qt::LeftButton);
        }
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("5 + 3"));
        QTest::keyClick(calculator, Qt::Key_Return);
        QTest::keyClick(calculator, Qt::Key_7);
        QVERIFY(calculator->isVisible());
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("5 + 3"));
        QTest::mouseClick(calculator->key(QStringLiteral("=")), Qt::LeftButton);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("8"));
        // Ctrl+K again while it is open does not stack a second one.
        QTest::keyClick(calculator, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(screen->findChildren<HeaderCalculatorDialog*>().size(), 1);
        QTest::keyClick(calculator, Qt::Key_Escape);
        QTRY_VERIFY(!screen->findChild<HeaderCalculatorDialog*>());

        QTest::keyClick(screen, Qt::Key_K, Qt::ControlModifier);
        calculator = shownHeaderCalculator(screen);
        QVERIFY(calculator);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("0"));
        QTest::mouseClick(calculator->key(QStringLiteral("=")), Qt::LeftButton);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("0")); // nothing was pending
        calculator->reject();
        QTRY_VERIFY(!screen->findChild<HeaderCalculatorDialog*>());

        // The header's icon does the same.
        auto* icon = screen->findChild<QPushButton*>(QStringLiteral("headerCalculatorButton"));
        QVERIFY(icon);
        QTest::mouseClick(icon, Qt::LeftButton);
        calculator = shownHeaderCalculator(screen);
        QVERIFY(calculator);
        calculator->reject();
        QTRY_VERIFY(!screen->findChild<HeaderCalculatorDialog*>());

        // Away from the till the key does nothing.
        QWidget* dashboard = shell.open(AppRoutes::dashboard);
        QVERIFY(dashboard);
        QTest::keyClick(dashboard, Qt::Key_K, Qt::ControlModifier);
        QTest::qWait(50);
        QVERIFY(shell.root().findChildren<HeaderCalculatorDialog*>().isEmpty());
    }

    // Where the logo path points, and whether the header shows a picture for it.
    void logo_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("loggedMissing");

        QTest::newRow("no logo") << "none" << false << false;
        QTest::newRow("picture in the logos folder") << "logos" << true << false;
        QTest::newRow("picture elsewhere on this computer") << "elsewhere" << false << false;
        QTest::newRow("not a picture in the logos folder") << "text" << false << false;
        QTest::newRow("file gone") << "missing" << false << true;
        QTest::newRow("server's path") << "server path" << false << true;
        QTest::newRow("address on this computer") << "loopback" << true << false;
        QTest::newRow("address answering 404") << "404" << false << false;
    }

    void logo() {
        QFETCH(QString, where);
        QFETCH(bool, shown);
        QFETCH(bool, loggedMissing);
        const QByteArray picture = headerPictureBytes();
        QString path;
        if (where == QLatin1String("logos")) {
            path = writeHeaderFile(LogoValidator::logosFolder(), picture);
        } else if (where == QLatin1String("elsewhere")) {
            path = writeHeaderFile(env.path(QStringLiteral("elsewhere")), picture);
        } else if (where == QLatin1String("text")) {
            path = writeHeaderFile(LogoValidator::logosFolder(), QByteArrayLiteral("not a picture"));
        } else if (where == QLatin1String("missing")) {
            path = QDir(LogoValidator::logosFolder()).filePath(QStringLiteral("gone.png"));
        } else if (where == QLatin1String("server path")) {
            path = QStringLiteral("/uploads/logos/shop.png");
        } else if (where == QLatin1String("loopback") || where == QLatin1String("404")) {
            DevFault answer;
            answer.status = where == QLatin1String("404") ? 404 : 200;
            answer.body = picture;
            answer.contentType = "image/png";
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/cash"), answer);
            path = server.origin() + QStringLiteral("/api/v1/finance/cash");
        }

        LogCapture log;
        SettingsProvider settings;
        SettingsProvider::BusinessEdit edit;
        edit.logoPath = path;
        settings.updateBusiness(edit, false);
        PosHeaderBrand brand(&settings);
        if (path.startsWith(QLatin1String("http"))) {
            QVERIFY(brand.isLoadingLogo());
            QSignalSpy settled(&brand, &PosHeaderBrand::logoSettled);
            QVERIFY(settled.wait(15000));
        }
        QTRY_COMPARE(brand.isLoadingLogo(), false);
        QCOMPARE(brand.showsLogo(), shown);
        QVERIFY(brand.logoLabel()->pixmap().isNull() == false); // the picture or the placeholder
        QCOMPARE(log.mentions(QStringLiteral("PosHeader: logo file not found at ")), loggedMissing);
        server.faults().clear();
    }

    // A new logo path replaces the shown logo; the company name falls back to the brand.
    void brandFollowsTheSettings() {
        SettingsProvider settings;
        PosHeaderBrand brand(&settings);
        QCOMPARE(brand.nameLabel()->text(), QStringLiteral("VAZURIR"));
        QVERIFY(!brand.showsLogo());

        SettingsProvider::BusinessEdit edit;
        edit.companyName = QStringLiteral("Corner Shop");
        edit.logoPath = writeHeaderFile(LogoValidator::logosFolder(), headerPictureBytes());
        settings.updateBusiness(edit);
        QCOMPARE(brand.nameLabel()->text(), QStringLiteral("Corner Shop"));
        QTRY_VERIFY(brand.showsLogo());

        edit.companyName = QString();
        edit.logoPath = QString();
        settings.updateBusiness(edit);
        QCOMPARE(brand.nameLabel()->text(), QString());
        QVERIFY(!brand.showsLogo());
    }
};

QTEST_MAIN(PosHeaderTest)
#include "pos_header_test.moc"

