#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_screen.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/attendance_provider.h"
#include "support/held_attendance_gateway.h"
#include "support/run_task.h"
#include "support/till_window_case.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// The darkest colour where the button is in its window, as its lightness: an enabled button's text or
// colour, which the disabled look lightens.
int darkestLightness(QPushButton* button) {
    QWidget* window = button->window();
    const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
        }
    }
    return darkest;
}

} // namespace

// The attendance page in the program's own look when the session has no token the server gave (the
// sign-in was taken offline): the sentence says attendance needs a sign-in, and every button that
// would send something is off and looks off, in English and in Urdu; a sign-in again turns them on.
class AttendanceOfflineLookTest : public QObject, public TillWindowCase {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() {
        runTask(TokenStore::clear());
        endCase();
    }

    void theButtonsAreOffUntilASignIn_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("urdu");
        for (const bool owner : {true, false}) {
            for (const bool urdu : {false, true}) {
                QTest::addRow("%s, %s", owner ? "the owner's register" : "a cashier's own day",
                              urdu ? "Urdu" : "English")
                    << owner << urdu;
            }
        }
    }

    void theButtonsAreOffUntilASignIn() {
        QFETCH(bool, owner);
        QFETCH(bool, urdu);
        startIn(urdu);
        runTask(TokenStore::clear());
        ShellFixture shell;
        auto held = std::make_unique<HeldAttendanceGateway>();
        HeldAttendanceGateway* gateway = held.get();
        gateway->holding = false;
        shell.providers().attendance().setGateway(std::move(held));
        const qint64 ownerId = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                     QStringLiteral("owner"));
        const qint64 user = owner ? ownerId
                                  : ShellFixture::addUser(QStringLiteral("clerk@shop.test"),
                                                          QStringLiteral("secret1"), QStringLiteral("staff"), ownerId);
        QVERIFY(shell.signInAs(user));
        shell.root().resize(1366, 768);
        shell.root().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.root()));
        QVERIFY(shell.navigator().pushNamed(AppRoutes::attendance) != nullptr);
        auto* page = qobject_cast<AttendanceScreen*>(shell.page());
        QVERIFY(page);
        const auto part = [page](const char* name) { return page->findChild<QPushButton*>(QLatin1String(name)); };
        const QList<QPushButton*> shown = owner ? QList<QPushButton*>{part("markAllPresent")}
                                                : QList<QPushButton*>{part("checkInButton"), part("checkOutButton")};
        const QLabel* notice =
            page->findChild<QLabel*>(QLatin1String(owner ? "registerUnread" : "ownRecordsUnread"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(gateway->calls.isEmpty());
        QList<int> offLightness;
        for (QPushButton* button : shown) {
            QVERIFY(button->isVisible());
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
            offLightness << darkestLightness(button);
        }

        // Signed in again: the page reads what it could not, and the buttons it allows come on.
        runTask(TokenStore::setToken(QStringLiteral("attendance-token")));
        QTRY_VERIFY(!notice->isVisible());
        QTRY_VERIFY(shown.first()->isEnabled());
        if (owner) {
            QVERIFY(darkestLightness(shown.first()) < offLightness.first());
        } else {
            // No check-in today yet: Check In comes on, Check Out stays off and keeps its look.
            QVERIFY(!shown.last()->isEnabled());
            QVERIFY(darkestLightness(shown.first()) < offLightness.first());
            QCOMPARE(darkestLightness(shown.last()), offLightness.last());
        }
        gateway->releaseAll();
    }
};

QTEST_MAIN(AttendanceOfflineLookTest)
#include "attendance_offline_look_test.moc"
