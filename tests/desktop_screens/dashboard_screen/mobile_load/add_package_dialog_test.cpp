/*
 * Checks the form that saves a package for a chosen SIM: how the SIMs are listed, which input is
 * refused, and what is stored. SIMs are written straight to the local service, so a case must run
 * loadSims() on the provider before they appear in the dialog's list. Stored packages are read
 * back from the service, and the provider's list is compared as well after a successful save.
 */
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_package_dialog.h"
#include "providers/service_module_provider.h"
#include "services/local_service_module_service.h"
#include "support/dialog_case.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

class AddPackageDialogTest : public QObject, private DialogCase<AddPackageDialog> {
    Q_OBJECT

    std::unique_ptr<ServiceModuleProvider> sims;

    // Returns the new row's id, which a case can compare with the SIM a package was linked to. A
    // SIM without a number is listed with "N/A" in its place.
    qint64 addSim(const QString& name, std::optional<QString> number) {
        Sim sim;
        sim.name = name;
        sim.number = number;
        return LocalServiceModuleService::instance().addSim(sim);
    }

    void openDialog() {
        present(new AddPackageDialog(*sims, host.get()));
    }

    // Acts as a user's pick. Qt sends activated() only for a choice made by the user, so setting
    // the index alone would not reach code listening for it; the signal is sent by hand.
    void choose(int index) {
        dialog->simChoice()->setCurrentIndex(index);
        emit dialog->simChoice()->activated(index);
    }

private slots:
    void initTestCase() { AppTheme::loadResources(); }

    void init() {
        startCase();
        sims = std::make_unique<ServiceModuleProvider>();
    }

    // The provider outlives endCase(), as the dialog was built on it.
    void cleanup() {
        endCase();
        sims.reset();
    }

    void simsAreListedWithTheirNumbers() {
        addSim(QStringLiteral("Zong"), std::nullopt);
        addSim(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"));
        runTask(sims->loadSims());
        openDialog();
        QCOMPARE(dialog->simChoice()->count(), 2);
        // Zong was stored first yet Jazz comes first, so the list does not follow the order of
        // adding.
        QCOMPARE(dialog->simChoice()->itemText(0), QStringLiteral("Jazz (0300-1234567)"));
        QCOMPARE(dialog->simChoice()->itemText(1), QStringLiteral("Zong (N/A)"));
        // No SIM is chosen beforehand, so a package cannot land on the first one unnoticed; the
        // hint shows until a choice is made.
        QCOMPARE(dialog->simChoice()->currentIndex(), -1);
        QVERIFY(dialog->linkHint()->isVisibleTo(dialog));
        choose(1);
        QVERIFY(!dialog->linkHint()->isVisibleTo(dialog));

        // A SIM added meanwhile joins the list; the choice stays.
        addSim(QStringLiteral("Ufone"), std::nullopt);
        // Reloading while the dialog is open refills the list. In name order Ufone comes before
        // Zong, which moves from index 1 to 2, so the choice has to follow the SIM and not its
        // position.
        runTask(sims->loadSims());
        QCOMPARE(dialog->simChoice()->count(), 3);
        QCOMPARE(dialog->simChoice()->currentText(), QStringLiteral("Zong (N/A)"));
    }

    void refusedInput_data() {
        QTest::addColumn<bool>("withSim");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("warning");
        // Each row has one thing wrong, and its own warning must be the only toast.
        QTest::newRow("no SIM") << false << "Weekly" << "250" << "Please select a SIM first";
        QTest::newRow("no name") << true << "" << "250" << "Please enter Package Name";
        QTest::newRow("no price") << true << "Weekly" << "" << "Please enter Package Price";
        QTest::newRow("price of letters") << true << "Weekly" << "abc" << "Please enter a valid price";
        QTest::newRow("price zero") << true << "Weekly" << "0" << "Please enter a valid price";
        // One blank counts as a price that was entered but is not valid, so it gets a different
        // warning from the empty field.
        QTest::newRow("price of one blank") << true << "Weekly" << " " << "Please enter a valid price";
    }

    void refusedInput() {
        QFETCH(bool, withSim);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, warning);
        addSim(QStringLiteral("Jazz"), std::nullopt);
        runTask(sims->loadSims());
        openDialog();
        // Without this call the choice stays at -1, which is the "no SIM" case.
        if (withSim) {
            choose(0);
        }
        QTest::keyClicks(dialog->name(), name);
        QTest::keyClicks(dialog->price(), price);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(toastTexts(), QStringList{warning});
        QVERIFY(dialog->isVisible());
        QVERIFY(LocalServiceModuleService::instance().getAllPackages().isEmpty());
    }

    void savesThePackageForTheChosenSim() {
        addSim(QStringLiteral("Jazz"), std::nullopt);
        // The second SIM is the one chosen, so a package wrongly linked to the first in the list
        // would be noticed.
        const qint64 zong = addSim(QStringLiteral("Zong"), std::nullopt);
        runTask(sims->loadSims());
        openDialog();
        choose(1);
        QTest::keyClicks(dialog->name(), QStringLiteral("Monthly Super"));
        QTest::keyClicks(dialog->price(), QStringLiteral("249.50"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The save may finish later, and the dialog may be deleted once it closes; the null test
        // comes first so that a deleted dialog is not touched.
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Package Saved Successfully!")});
        const QList<SimPackage> stored = LocalServiceModuleService::instance().getAllPackages();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().simId, std::optional<qint64>(zong));
        QCOMPARE(stored.first().price, Money::fromDouble(249.5));
        QCOMPARE(sims->packages().size(), 1);
    }

    // In Urdu only the heading, the SIM choice and its hint are translated.
    void urduTranslatesTheNamedTexts() {
        Lang::setCurrent(AppLanguage::ur);
        // No SIMs are loaded here, as the fixed texts and placeholders are all this case needs.
        openDialog();
        QCOMPARE(dialog->titleLabel()->text(), Lang::translate(QStringLiteral("Add Package")));
        QVERIFY(dialog->titleLabel()->text() != QStringLiteral("Add Package"));
        QCOMPARE(dialog->simChoice()->placeholderText(), Lang::translate(QStringLiteral("Choose a SIM")));
        // The button keeps its English text even though the language is Urdu; translating it would
        // break this check.
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Save Package"));
        QCOMPARE(dialog->price()->placeholderText(), QStringLiteral("0.0"));
    }
};

QTEST_MAIN(AddPackageDialogTest)
#include "add_package_dialog_test.moc"
