#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/network/logo_validator.h"
#include "core/security/token_store.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/header_calculator_dialog.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/shortcut_guide_dialog.h"
#include "core/widgets/status_chip.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/toast_card.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_header_brand.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/sync/sync_status_button.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "services/local_shift_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/language_rows.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"
#include "support/till_window_case.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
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
        found = screen->window()->findChild<HeaderCalculatorDialog*>();
        return found != nullptr && found->isVisible();
    });
    return found;
}

// The shown text of a label of the open profile menu.
QString profileMenuText(PosHeader* header, const QString& label) {
    auto* found = header->profileMenu() ? header->profileMenu()->findChild<QLabel*>(label) : nullptr;
    return found ? found->text() : QStringLiteral("<none>");
}

QAction* profileMenuAction(PosHeader* header, const QString& value) {
    for (QAction* action : header->profileMenu()->actions()) {
        if (action->data().toString() == value) {
            return action;
        }
    }
    return nullptr;
}

// The till with its header started, for the signed-in user.
PosHeader* openTillHeader(ShellFixture& shell) {
    auto* screen = qobject_cast<PosScreen*>(shell.open(AppRoutes::pos));
    return screen ? screen->header() : nullptr;
}

} // namespace

using test_support::lastToast;
using test_support::signInOwner;

// The till header: Ctrl+K and the calculator icon open a fresh calculator over the till only, and
// the brand shows the shop's logo only from the logos folder or a permitted address.
class PosHeaderTest : public QObject, public TillWindowCase {
    Q_OBJECT

    DevServerFixture server;

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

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
        QCOMPARE(screen->window()->findChildren<HeaderCalculatorDialog*>().size(), 1);
        QTest::keyClick(calculator, Qt::Key_Escape);
        QTRY_VERIFY(!screen->window()->findChild<HeaderCalculatorDialog*>());

        QTest::keyClick(screen, Qt::Key_K, Qt::ControlModifier);
        calculator = shownHeaderCalculator(screen);
        QVERIFY(calculator);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("0"));
        QTest::mouseClick(calculator->key(QStringLiteral("=")), Qt::LeftButton);
        QCOMPARE(calculator->displayLabel()->text(), QStringLiteral("0")); // nothing was pending
        calculator->reject();
        QTRY_VERIFY(!screen->window()->findChild<HeaderCalculatorDialog*>());

        // The header's icon does the same.
        auto* icon = screen->findChild<QPushButton*>(QStringLiteral("headerCalculatorButton"));
        QVERIFY(icon);
        QTest::mouseClick(icon, Qt::LeftButton);
        calculator = shownHeaderCalculator(screen);
        QVERIFY(calculator);
        calculator->reject();
        QTRY_VERIFY(!screen->window()->findChild<HeaderCalculatorDialog*>());

        // Away from the till the key does nothing.
        QWidget* dashboard = shell.open(AppRoutes::dashboard);
        QVERIFY(dashboard);
        QTest::keyClick(dashboard, Qt::Key_K, Qt::ControlModifier);
        QTest::qWait(50);
        QVERIFY(shell.root().findChildren<HeaderCalculatorDialog*>().isEmpty());
    }

    // After a sale the "Order placed successfully!" toast lies over the right end of the header for
    // a few seconds, its cross over the account button. A click there, where the window system
    // delivers it, reaches the header's button under the card as if no toast were there, the account
    // button under the cross too; the toast stays its time.
    void aToastTakesNoClickMeantForTheHeader_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("target"); // a header button's name
        for (const QSize window : {QSize(1366, 768), QSize(1440, 900)}) {
            const QString size = QStringLiteral("%1x%2, ").arg(window.width()).arg(window.height());
            for (const char* target : {"dashboard", "calculator", "profile"}) {
                QTest::newRow(qPrintable(size + QString::fromLatin1(target))) << window << QString::fromLatin1(target);
            }
        }
    }

    void aToastTakesNoClickMeantForTheHeader() {
        QFETCH(QSize, window);
        QFETCH(QString, target);
        ShellFixture shell;
        signInOwner(shell);
        PosScreen* till = openTillAt(shell, window);
        QVERIFY(till);
        PosHeader* header = till->header();
        QTRY_VERIFY(header->hasStarted());
        AppNotifier::success(till, QStringLiteral("Order placed successfully!"));
        const QPointer<ToastCard> card = shell.root().findChild<ToastCard*>();
        QVERIFY(card);
        QTRY_COMPARE(card->closeButton()->parentWidget()->x(), 0); // slid into its place
        const QRect covered(card->mapTo(&shell.root(), QPoint(0, 0)), card->size());

        QPushButton* under = target == QLatin1String("dashboard")    ? header->dashboardButton()
                             : target == QLatin1String("calculator") ? header->calculatorButton()
                                                                     : header->profileButton();
        const QPoint at = under->mapTo(&shell.root(), under->rect().center());
        QVERIFY2(covered.contains(at), "the toast lies over the place clicked");
        QTest::mouseClick(shell.root().windowHandle(), Qt::LeftButton, {}, at);

        if (target == QLatin1String("dashboard")) {
            QTRY_COMPARE(shell.routeName(), AppRoutes::dashboard);
        } else if (target == QLatin1String("calculator")) {
            QVERIFY(shownHeaderCalculator(till));
        } else {
            QTRY_VERIFY(header->profileMenu() && header->profileMenu()->isVisible());
            header->profileMenu()->close();
        }
        QVERIFY(card && !card->isLeaving()); // the toast itself stays its time
    }

    // Who is signed in decides the name and role in the profile menu and whether "Dashboard" leaves
    // the till; the right is read when the button is pressed.
    void whoIsShown_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dashboardOpens");

        QTest::newRow("nobody signed in") << "nobody" << "User" << "Staff" << false;
        QTest::newRow("owner") << "owner" << "owner" << "Owner" << true;
        QTest::newRow("admin without a dashboard row") << "admin" << "staff" << "Staff" << false;
        QTest::newRow("staff allowed to view the dashboard") << "staff" << "staff" << "Staff" << true;
    }

    void whoIsShown() {
        QFETCH(QString, who);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(bool, dashboardOpens);
        ShellFixture shell;
        std::unique_ptr<PosHeader> standalone;
        PosHeader* header = nullptr;
        if (who == QLatin1String("nobody")) {
            standalone = std::make_unique<PosHeader>(TillHolders::of(shell.providers()));
            header = standalone.get();
            QTRY_VERIFY(header->hasStarted());
            QCOMPARE(header->userRole(), QStringLiteral("guest"));
        } else {
            if (who == QLatin1String("owner")) {
                signInOwner(shell);
            } else if (who == QLatin1String("admin")) {
                QVERIFY(shell.signInWithRights(QStringLiteral("admin"), QStringLiteral("sales"), {QStringLiteral("view")}));
            } else {
                QVERIFY(shell.signInWithRights(QStringLiteral("staff"), QStringLiteral("dashboard"),
                                               {QStringLiteral("view")}));
            }
            header = openTillHeader(shell);
            QVERIFY(header);
            QVERIFY(header->hasStarted());
            QCOMPARE(header->userRole(), who);
        }
        QCOMPARE(header->userName(), name);
        header->openProfileMenu();
        QCOMPARE(profileMenuText(header, QStringLiteral("profileMenuName")), name);
        QCOMPARE(profileMenuText(header, QStringLiteral("profileMenuRole")), role);
        header->profileMenu()->close();

        QTest::mouseClick(header->dashboardButton(), Qt::LeftButton);
        if (dashboardOpens) {
            QTRY_COMPARE(shell.routeName(), AppRoutes::dashboard);
        } else {
            QTRY_VERIFY(lastToast().has_value());
            QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to access Dashboard."));
            QCOMPARE(lastToast()->type, AppNotifType::warning);
            if (!standalone) {
                QTest::qWait(20);
                QCOMPARE(shell.routeName(), AppRoutes::pos);
            }
        }
    }

    // The date, the shift chip (and its copy in the menu) and the network chip follow their
    // holders; the bar's buttons open their dialogs and the attendance screen over the till.
    void barFollowsItsHolders() {
        ShellFixture shell;
        signInOwner(shell);
        PosHeader* header = openTillHeader(shell);
        QVERIFY(header);
        QCOMPARE(header->dateLabel()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(header->cashButton()->badgeText(), QStringLiteral("Ctrl+3 / Ctrl+4"));
        QCOMPARE(header->shiftButton()->badgeText(), QStringLiteral("Ctrl+S"));
        // The window of 1440 x 1024 has room for every word of the bar.
        QCOMPARE(header->wording(), PosHeader::Wording::full);
        QVERIFY(header->cashButton()->showsBadge());
        QVERIFY(header->shiftButton()->showsBadge());
        QCOMPARE(header->attendanceButton()->text(), QStringLiteral("Attendance"));

        QCOMPARE(header->shiftChip()->text(), QStringLiteral("No Active Shift"));
        QVERIFY(!header->shiftChip()->isGood());
        ShiftProvider& shifts = shell.providers().shift();
        QVERIFY(runTask(shifts.startShift(*shell.providers().user().currentUser()->id, QStringLiteral("owner"),
                                          Money::fromDouble(100))));
        QCOMPARE(header->shiftChip()->text(), QStringLiteral("Shift Active"));
        QVERIFY(header->shiftChip()->isGood());
        QCOMPARE(header->shiftButton()->labelText(), QStringLiteral("Start Shift"));
        header->openProfileMenu();
        auto* menuChip = header->profileMenu()->findChild<StatusChip*>();
        QVERIFY(menuChip);
        QCOMPARE(menuChip->text(), QStringLiteral("Shift Active"));
        header->profileMenu()->close();

        monitor->report(false);
        QCOMPARE(header->networkChip()->text(), QStringLiteral("Offline"));
        QVERIFY(!header->networkChip()->isGood());
        monitor->report(true);
        QCOMPARE(header->networkChip()->text(), QStringLiteral("Online"));
        monitor->report(false);

        QTest::mouseClick(header->cashButton(), Qt::LeftButton);
        QTRY_VERIFY(header->window()->findChild<CashTransactionDialog*>());
        header->window()->findChild<CashTransactionDialog*>()->reject();
        QTest::mouseClick(header->shiftButton(), Qt::LeftButton);
        QTRY_VERIFY(header->window()->findChild<CashRegisterDialog*>());
        header->window()->findChild<CashRegisterDialog*>()->reject();

        header->openProfileMenu();
        profileMenuAction(header, QStringLiteral("shortcuts"))->trigger();
        QTRY_VERIFY(header->window()->findChild<ShortcutGuideDialog*>());
        header->window()->findChild<ShortcutGuideDialog*>()->reject();

        const int depth = shell.navigator().depth();
        QTest::mouseClick(header->attendanceButton(), Qt::LeftButton);
        QTRY_COMPARE(shell.routeName(), AppRoutes::attendance);
        QCOMPARE(shell.navigator().depth(), depth + 1);
    }

    // In Urdu both shift chips, the bar's and the profile menu's, read in Urdu.
    void shiftChipsInUrdu() {
        startIn(true);
        ShellFixture shell;
        QCOMPARE(Lang::current(), AppLanguage::ur);
        signInOwner(shell);
        PosHeader* header = openTillHeader(shell);
        QVERIFY(header);
        for (const char* english : {"No Active Shift", "Shift Active"}) {
            const QString urdu = inLanguage(true, QString::fromLatin1(english));
            QCOMPARE(header->shiftChip()->text(), urdu);
            header->openProfileMenu();
            auto* menuChip = header->profileMenu()->findChild<StatusChip*>();
            QVERIFY(menuChip);
            QCOMPARE(menuChip->text(), urdu);
            header->profileMenu()->close();
            if (!shell.providers().shift().activeShift()) {
                QVERIFY(runTask(
                    shell.providers().shift().startShift(*shell.providers().user().currentUser()->id,
                                                         QStringLiteral("owner"), Money::fromWhole(100))));
            }
        }
    }

    // Logout closes the open shift first, then shows the login alone. Nothing was counted: the shift
    // is stored as not counted, and the server is sent the expected cash with that word; online, the
    // close reaches the server before the user is signed out.
    void logoutClosesTheShift_data() {
        QTest::addColumn<bool>("withShift");
        QTest::addColumn<bool>("online");
        QTest::newRow("shift open") << true << false;
        QTest::newRow("shift open, online") << true << true;
        QTest::newRow("no shift") << false << false;
    }

    void logoutClosesTheShift() {
        QFETCH(bool, withShift);
        QFETCH(bool, online);
        DevServerFixture::SignedIn account;
        if (online) {
            static int round = 0;
            account = server.createAccount(QStringLiteral("header-logout%1@shop.test").arg(++round),
                                           QStringLiteral("secret1"));
            runTask(TokenStore::setToken(account.token));
            monitor->setConnected(true);
        }
        ShellFixture shell;
        signInOwner(shell);
        PosHeader* header = openTillHeader(shell);
        QVERIFY(header);
        ShiftProvider& shifts = shell.providers().shift();
        if (withShift) {
            QVERIFY(runTask(shifts.startShift(*shell.providers().user().currentUser()->id, QStringLiteral("owner"),
                                              Money::fromDouble(250))));
            QTRY_VERIFY_WITH_TIMEOUT(!shifts.isPushing(), 20000);
            QCOMPARE(shifts.activeShift()->serverId.has_value(), online);
        }
        header->openProfileMenu();
        profileMenuAction(header, QStringLiteral("logout"))->trigger();
        QTRY_COMPARE(shell.routeName(), AppRoutes::login);
        QCOMPARE(shell.navigator().depth(), 1);
        QVERIFY(!shell.providers().user().currentUser().has_value());
        const QList<ShiftModel> stored = LocalShiftService::instance().getAllShifts();
        QCOMPARE(stored.size(), withShift ? 1 : 0);
        if (withShift) {
            QCOMPARE(stored.first().status, QStringLiteral("closed"));
            QVERIFY(!stored.first().closingCash.has_value());
            QCOMPARE(stored.first().isSynced, online ? 1 : 0);
        }
        if (online) {
            QJsonArray there;
            server.inServer([&](DevAccountServer& dev) { there = dev.store().list(account.id, QStringLiteral("shifts")); });
            QCOMPARE(there.size(), 1);
            QCOMPARE(there.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("closed"));
            QCOMPARE(there.first().toObject().value(QStringLiteral("closing_cash")).toDouble(), 250.0);
            QCOMPARE(there.first().toObject().value(QStringLiteral("cash_counted")), QJsonValue(false));
        }
    }

    // On the smaller screens the bar is shown on, in the program's own look, every part of the bar
    // keeps its whole width beside the next: none covers another, none is squeezed, none runs past
    // the edge. Urdu's texts are the longer. With "Sign in again to send changes" raised (the session
    // has no token), or beside a long shop name, the bar may give up words; the words it gives up
    // would not fit the width it has as it is shown, also after the window took that size with the
    // till on it (its style follows the new size a moment later); without either, it shows them all.
    void theBarFitsTheWindow_data() {
        QTest::addColumn<QSize>("before"); // the window's size when the till opened
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("shop");
        const QString longName = QStringLiteral("Madina Cash & Carry General Store");
        for (const QSize window : {QSize(1366, 768), QSize(1440, 900)}) {
            for (const bool urdu : {false, true}) {
                const QString size = QStringLiteral("%1x%2 %3").arg(window.width()).arg(window.height())
                                         .arg(urdu ? QStringLiteral("Urdu") : QStringLiteral("English"));
                QTest::newRow(qPrintable(size + QStringLiteral(", sign in raised")))
                    << window << window << urdu << true << QString();
                QTest::newRow(qPrintable(size)) << window << window << urdu << false << QString();
                QTest::newRow(qPrintable(size + QStringLiteral(", a long shop name")))
                    << window << window << urdu << false << longName;
                for (const QSize other : {QSize(1920, 1080), QSize(1024, 768)}) {
                    const QString resized = QStringLiteral(", resized from %1x%2").arg(other.width()).arg(other.height());
                    QTest::newRow(qPrintable(size + resized)) << other << window << urdu << false << QString();
                    QTest::newRow(qPrintable(size + resized + QStringLiteral(", sign in raised")))
                        << other << window << urdu << true << QString();
                }
            }
        }
    }

    void theBarFitsTheWindow() {
        QFETCH(QSize, before);
        QFETCH(QSize, window);
        QFETCH(bool, urdu);
        QFETCH(bool, signIn);
        QFETCH(QString, shop);
        startIn(urdu);
        ShellFixture shell;
        QCOMPARE(Lang::current(), urdu ? AppLanguage::ur : AppLanguage::en);
        signInOwner(shell);
        if (!shop.isEmpty()) {
            SettingsProvider::BusinessEdit business;
            business.companyName = shop;
            shell.providers().settings().updateBusiness(business);
            QVERIFY(runTask(shell.providers().settings().saveBusiness()));
        }
        shell.root().resize(before);
        shell.root().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.root()));
        PosHeader* header = openTillHeader(shell);
        QVERIFY(header);
        QTRY_VERIFY(header->isVisible());
        if (before != window) {
            QTRY_COMPARE(qApp->styleSheet(), AppTheme::styleSheet());
            shell.root().resize(window);
        }
        QCOMPARE(shell.root().size(), window);
        auto* signInButton = header->findChild<SyncStatusButton*>();
        QVERIFY(signInButton);
        QVERIFY(!signInButton->isVisible());
        if (signIn) {
            // The till is on screen when a push finds that the session cannot send.
            monitor->setConnected(true);
            QVERIFY(!runTask(shell.providers().syncManager().flush(false)));
            QVERIFY(shell.providers().syncManager().needsSignIn());
            QTRY_VERIFY(signInButton->isVisible());
            QCOMPARE(signInButton->caption(), Lang::translate(QStringLiteral("Sign in again to send changes")));
        }
        QCOMPARE(header->width(), window.width());
        // The bar as laid out once the window's style has followed its size (a moment after it): each
        // round lays out the widgets whose parts asked for it in the round before.
        QTRY_COMPARE(qApp->styleSheet(), AppTheme::styleSheet());
        for (int round = 0; round < 8; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }

        QList<QWidget*> parts;
        for (int i = 0; i < header->layout()->count(); ++i) {
            QWidget* part = header->layout()->itemAt(i)->widget();
            if (part != nullptr && part->isVisible()) {
                parts << part;
            }
        }
        QCOMPARE(parts.contains(signInButton), signIn);
        QVERIFY(parts.contains(header->cashButton()));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QWidget* part = parts.at(i);
            const QString name = part->objectName();
            // The least width the layout must give it: its own minimum, else its hint's.
            const int least = part->minimumWidth() > 0 ? part->minimumWidth() : part->minimumSizeHint().width();
            QVERIFY2(part->width() >= least, qPrintable(name + " is squeezed"));
            QVERIFY2(part->geometry().right() < header->width(), qPrintable(name + " runs past the edge"));
            if (i > 0) {
                const QWidget* before = parts.at(i - 1);
                QVERIFY2(before->geometry().right() < part->geometry().left(),
                         qPrintable(before->objectName() + " covers " + name));
            }
        }
        // A name the bar left out is still the button's tooltip.
        for (QPushButton* named : {header->attendanceButton(), header->dashboardButton()}) {
            QCOMPARE(named->text().isEmpty(), header->wording() == PosHeader::Wording::iconsOnly);
            QVERIFY(!named->text().isEmpty() || !named->toolTip().isEmpty());
        }
        // Without the sign-in button and with a short shop name, every word and badge fits.
        if (!signIn && shop.isEmpty()) {
            QCOMPARE(header->wording(), PosHeader::Wording::full);
        }
        // What the bar left out would not have fitted: shown again, the row needs more than the bar has.
        if (header->wording() != PosHeader::Wording::full) {
            if (header->wording() == PosHeader::Wording::iconsOnly) {
                header->attendanceButton()->setText(header->attendanceButton()->accessibleName());
                header->dashboardButton()->setText(header->dashboardButton()->accessibleName());
            } else {
                header->cashButton()->setBadgeShown(true);
                header->shiftButton()->setBadgeShown(true);
            }
            header->layout()->invalidate();
            QVERIFY2(header->layout()->minimumSize().width() > header->width(),
                     qPrintable(QStringLiteral("words left out that fit: %1 of %2")
                                    .arg(header->layout()->minimumSize().width())
                                    .arg(header->width())));
        }
    }

    // Where the logo path points, and whether the header shows a picture for it.
    void logo_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("logged"); // what the header says about the path, if anything

        const QString notFound = QStringLiteral("PosHeader: logo file not found at ");
        const QString refused = QStringLiteral("PosHeader: logo path refused");
        QTest::newRow("no logo") << "none" << false << QString();
        QTest::newRow("picture in the logos folder") << "logos" << true << QString();
        QTest::newRow("picture elsewhere on this computer") << "elsewhere" << false << QString();
        QTest::newRow("not a picture in the logos folder") << "text" << false << QString();
        QTest::newRow("file gone") << "missing" << false << notFound;
        QTest::newRow("server's path") << "server path" << false << notFound;
        // Never looked for on disk.
        QTest::newRow("network share") << "//fileserver/logos/shop.png" << false << refused;
        QTest::newRow("network share, backslashes") << "\\\\fileserver\\logos\\shop.png" << false << refused;
        QTest::newRow("file address") << "file:///tmp/shop.png" << false << refused;
        QTest::newRow("relative path") << "uploads/logos/shop.png" << false << refused;
        QTest::newRow("address on this computer") << "loopback" << true << QString();
        QTest::newRow("address answering 404") << "404" << false << QString();
    }

    void logo() {
        QFETCH(QString, where);
        QFETCH(bool, shown);
        QFETCH(QString, logged);
        const QByteArray picture = headerPictureBytes();
        QString path = where == QLatin1String("none") ? QString() : where;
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
        for (const QString& said : {QStringLiteral("PosHeader: logo file not found at "),
                                    QStringLiteral("PosHeader: logo path refused")}) {
            QCOMPARE(log.mentions(said), said == logged);
        }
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
