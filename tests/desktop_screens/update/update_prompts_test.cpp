#include "core/shell/app_config.h"
#include "core/shell/app_routes.h"
#include "desktop_screens/auth_screens/splash_screen.h"
#include "desktop_screens/update/update_prompts.h"
#include "services/update_service.h"
#include "support/published_update.h"
#include "support/settings_page_case.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {
// The percentages the download window shows, as it shows them.
class DownloadWindowWatch : public QObject {
public:
    DownloadWindowWatch() { qApp->installEventFilter(this); }
    ~DownloadWindowWatch() override { qApp->removeEventFilter(this); }

    QList<int> shown;
    int windows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String(UpdatePrompts::downloadName)) {
            ++windows;
            if (auto* bar = watched->findChild<QProgressBar*>()) {
                connect(bar, &QProgressBar::valueChanged, this, [this](int value) { shown.append(value); });
            }
        }
        return false;
    }
};

QDialog* shownUpdateOffer() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(UpdatePrompts::offerName) && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

QPushButton* offerButton(const char* name) {
    QDialog* offer = shownUpdateOffer();
    return offer ? offer->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}
} // namespace

// The self-update as the owner meets it in the window, driven by clicks: the offer and its words,
// the download window and its progress, an installer refused when its signature does not check
// (wrong or missing) as a download that could not be trusted, and a good one started; from the
// settings page, and at start-up, where a forced update that cannot install lets the owner go on.
class UpdatePromptsTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    ReleaseSigning::KeyPair key = ReleaseSigning::newKeyPair();
    QList<QByteArray> started;

    // A release whose signature is good, made with another key, or missing.
    void publishSigned(const QByteArray& installer, const QString& signature, int force) {
        QByteArray signed_;
        if (signature == QLatin1String("good")) {
            signed_ = ReleaseSigning::signBytes(installer, key.secretKey);
        } else if (signature == QLatin1String("wrong")) {
            signed_ = ReleaseSigning::signBytes(installer, ReleaseSigning::newKeyPair().secretKey);
        }
        publishUpdate(server, installer, signed_, force);
    }

    static QByteArray bigInstaller() { return QByteArray(3 * 1024 * 1024, 'x').prepend("#!/bin/sh\n"); }

private slots:
    void initTestCase() { installFakes(); }
    void init() {
        startCase();
        AppConfig::instance().setUpdatePublicKey(QString::fromLatin1(key.publicKey));
        started.clear();
        UpdateService::setInstallerStart([this](const QString& path) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            started.append(file.readAll());
            return true;
        });
    }
    void cleanup() {
        endCase();
        withdrawUpdate(server);
        UpdateService::setInstallerStart({});
        AppConfig::instance().setUpdatePublicKey(QString());
    }

    void fromTheSettingsPage_data() {
        QTest::addColumn<QString>("signature");
        QTest::newRow("good signature") << "good";
        QTest::newRow("signed with another key") << "wrong";
        QTest::newRow("no signature") << "missing";
    }

    // "Update Now" downloads with the progress shown, then starts the installer only when it checks;
    // the page's button comes back either way.
    void fromTheSettingsPage() {
        QFETCH(QString, signature);
        const QByteArray installer = bigInstaller();
        publishSigned(installer, signature, 0);
        signInOwner(false);
        storeSettings(completeSettings());
        QVERIFY(openSettings());
        DownloadWindowWatch download;
        AppNotifier::reset();
        click(QStringLiteral("checkForUpdatesButton"));
        QTRY_VERIFY(offerButton("updateNow"));
        QVERIFY(offerButton("updateLater"));
        QVERIFY(screen()->isCheckingForUpdates());
        QTest::mouseClick(offerButton("updateNow"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isCheckingForUpdates(), 20000);
        QCOMPARE(download.windows, 1);
        QVERIFY(!download.shown.isEmpty());
        QCOMPARE(download.shown.last(), 100);
        QVERIFY(!openDialog<QDialog>());
        const bool good = signature == QLatin1String("good");
        QCOMPARE(started, good ? QList<QByteArray>{installer} : QList<QByteArray>{});
        expectToast(good ? QString()
                         : QStringLiteral("Update not installed: the download could not be trusted."));
        QCOMPARE(find<QPushButton>(QStringLiteral("checkForUpdatesButton"))->isEnabled(), true);
    }

    void theOfferSaysWhetherItMayWait_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("force");
        QTest::addColumn<QString>("body");
        QTest::newRow("optional") << "en" << 0 << "Version 1.0.5 is available.\nYou can update now or later.";
        QTest::newRow("optional, in Urdu")
            << "ur" << 0 << "ورژن 1.0.5 دستیاب ہے۔\nآپ ابھی یا بعد میں اپ ڈیٹ کر سکتے ہیں۔";
        QTest::newRow("forced") << "en" << 1 << "A new version is available.\nPlease update to continue.";
        QTest::newRow("forced, in Urdu")
            << "ur" << 1 << "نیا ورژن دستیاب ہے۔\nجاری رکھنے کے لیے براہِ کرم اپ ڈیٹ کریں۔";
    }

    // An offer that may be declined names the version beside "Later"; only a forced one, which cannot
    // be declined, asks to update to continue.
    void theOfferSaysWhetherItMayWait() {
        QFETCH(QString, language);
        QFETCH(int, force);
        QFETCH(QString, body);
        Lang::setCurrent(Lang::fromCode(language));
        publishSigned("#!/bin/sh\n", QStringLiteral("good"), force);
        shell->open(AppRoutes::splash);
        QTRY_VERIFY(offerButton("updateNow"));
        QCOMPARE(shownUpdateOffer()->findChild<QLabel*>(QStringLiteral("updateBody"))->text(), body);
        QCOMPARE(offerButton("updateLater") != nullptr, force == 0);
        QTest::mouseClick(offerButton(force == 0 ? "updateLater" : "updateNow"), Qt::LeftButton);
        QTRY_VERIFY(!shownUpdateOffer());
        QTRY_COMPARE(started.size(), force);
    }

    // "Later" closes the offer: nothing is downloaded and the button comes back.
    void laterDownloadsNothing() {
        publishSigned("#!/bin/sh\n", QStringLiteral("good"), 0);
        signInOwner(false);
        storeSettings(completeSettings());
        QVERIFY(openSettings());
        server.clearRequests();
        click(QStringLiteral("checkForUpdatesButton"));
        QTRY_VERIFY(offerButton("updateLater"));
        QTest::mouseClick(offerButton("updateLater"), Qt::LeftButton);
        QTRY_VERIFY(!screen()->isCheckingForUpdates());
        QVERIFY(started.isEmpty());
        for (const DevRecordedRequest& request : server.requests()) {
            QVERIFY2(!request.path.contains(QLatin1String("/updates/files/")), qPrintable(request.path));
        }
    }

    void atStartUpAForcedUpdate_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("signature");
        QTest::newRow("good signature") << "en"
                                        << "good";
        QTest::newRow("bad signature, go on") << "en"
                                              << "wrong";
        QTest::newRow("bad signature, go on, in Urdu") << "ur"
                                                       << "wrong";
    }

    // A forced update at start-up offers "Update Now" alone. A good installer starts and the splash
    // stays; one that cannot install is reported, then offered again with a warning and a way on,
    // and start-up goes on (this computer is fresh: the registration).
    void atStartUpAForcedUpdate() {
        QFETCH(QString, language);
        QFETCH(QString, signature);
        Lang::setCurrent(Lang::fromCode(language));
        publishSigned("#!/bin/sh\necho installed\n", signature, 1);
        shell->open(AppRoutes::splash);
        QTRY_VERIFY(offerButton("updateNow"));
        QVERIFY(!offerButton("updateLater"));
        QVERIFY(!offerButton("updateClose"));
        QVERIFY(!offerButton("updateContinue"));
        QCOMPARE(offerButton("updateNow")->text(), Lang::translate(QStringLiteral("Update Now")));
        QCOMPARE(shownUpdateOffer()->windowTitle(), Lang::translate(QStringLiteral("System Update")));
        // Escape does not dismiss a forced offer.
        QTest::keyClick(shownUpdateOffer(), Qt::Key_Escape);
        QVERIFY(shownUpdateOffer());
        QTest::mouseClick(offerButton("updateNow"), Qt::LeftButton);
        if (signature == QLatin1String("good")) {
            QTRY_COMPARE(started.size(), 1);
            QTest::qWait(50);
            QVERIFY(qobject_cast<SplashScreen*>(shell->page()));
            return;
        }
        QTRY_VERIFY(offerButton("updateContinue"));
        QVERIFY(started.isEmpty());
        QTRY_VERIFY(ShellFixture::toastMessages().contains(
            Lang::translate(QStringLiteral("Update not installed: the download could not be trusted."))));
        auto* warning = shownUpdateOffer()->findChild<QLabel*>(QStringLiteral("updateWarning"));
        QVERIFY(warning);
        QCOMPARE(warning->text(), Lang::translate(QString::fromLatin1(UpdatePrompts::warningText)));
        QCOMPARE(offerButton("updateContinue")->text(),
                 Lang::translate(QStringLiteral("Continue Without Updating")));
        QVERIFY(qobject_cast<SplashScreen*>(shell->page()));
        QTest::mouseClick(offerButton("updateContinue"), Qt::LeftButton);
        QTRY_COMPARE(shell->routeName(), AppRoutes::remoteRegister);
        QVERIFY(!shownUpdateOffer());
    }

    // Without a key nothing is offered: start-up goes straight on, and the update card says why it
    // has no button.
    void withoutAKeyNothingIsOffered() {
        AppConfig::instance().setUpdatePublicKey(QString());
        publishSigned("#!/bin/sh\n", QStringLiteral("good"), 1);
        shell->open(AppRoutes::splash);
        QTRY_COMPARE(shell->routeName(), AppRoutes::remoteRegister);
        QVERIFY(!shownUpdateOffer());
        signInOwner(false);
        storeSettings(completeSettings());
        QVERIFY(openSettings());
        auto* notSetUp = find<QLabel>(QStringLiteral("updatesNotSetUp"));
        QVERIFY(notSetUp);
        QTRY_VERIFY(notSetUp->isVisible());
        QCOMPARE(notSetUp->text(), QStringLiteral("Updates are not set up on this computer"));
        QVERIFY(!find<QPushButton>(QStringLiteral("checkForUpdatesButton"))->isVisible());
    }
};

QTEST_MAIN(UpdatePromptsTest)
#include "update_prompts_test.moc"
