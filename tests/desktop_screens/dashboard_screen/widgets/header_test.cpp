#include "core/shell/app_routes.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/header.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/till_holders.h"
#include "providers/app_providers.h"
#include "support/fake_connectivity_monitor.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QtTest>
#include <memory>

// The management header's Online / Offline chip beside the till's: both say the one state of the
// computer, whenever either was built and however the state changes.
class HeaderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    static QString word(bool online) { return online ? QStringLiteral("Online") : QStringLiteral("Offline"); }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() { env.resetDatabase(); }

    void networkChipAgreesWithTheTill_data() {
        QTest::addColumn<bool>("onlineAtSignIn");
        QTest::newRow("signed in offline") << false;
        QTest::newRow("signed in online") << true;
    }

    void networkChipAgreesWithTheTill() {
        QFETCH(bool, onlineAtSignIn);
        // The state the computer is in before the program starts.
        monitor->setConnected(onlineAtSignIn);
        ShellFixture shell;
        signInOwner(shell);
        auto* header = shell.open(AppRoutes::dashboard)->findChild<Header*>();
        QVERIFY(header);
        // The till's header on the same holders, at the same moment.
        auto till = std::make_unique<PosHeader>(TillHolders::of(shell.providers()));
        QVERIFY(QTest::qWaitFor([&till] { return till->hasStarted(); }));
        QTRY_COMPARE(header->networkText(), word(onlineAtSignIn));
        QCOMPARE(till->networkChip()->text(), word(onlineAtSignIn));

        for (const bool online : {!onlineAtSignIn, onlineAtSignIn, !onlineAtSignIn}) {
            monitor->report(online);
            QCOMPARE(header->networkText(), word(online));
            QCOMPARE(till->networkChip()->text(), word(online));
            QCOMPARE(till->networkChip()->isGood(), online);
        }

        // Headers built once the state is known show it from the start.
        const bool known = !onlineAtSignIn;
        Header lateHeader(FrameHolders::of(shell.providers()));
        QCOMPARE(lateHeader.networkText(), word(known));
        PosHeader lateTill(TillHolders::of(shell.providers()));
        QCOMPARE(lateTill.networkChip()->text(), word(known));
        QVERIFY(QTest::qWaitFor([&lateTill] { return lateTill.hasStarted(); }));
    }
};

QTEST_MAIN(HeaderTest)
#include "header_test.moc"
