/*
 * Opens the dialog that edits a stored SIM and checks what its fields show, what saving writes
 * back, and how its package list loads, grows and shrinks. A test first writes rows straight to
 * the local store, then has the provider read them and builds the dialog from the provider's SIM,
 * mostly through openFor(). Stored values are read back from the store, so a change made just on
 * screen would not pass. One test holds the read of the packages to look at the dialog in between.
 */
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/edit_service_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_package_list.h"
#include "providers/service_module_provider.h"
#include "services/local_service_module_service.h"
#include "support/dialog_case.h"
#include "support/held_reader.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Tests write and check rows here directly, past the provider, which learns of them when openFor()
// or the test loads it again.
LocalServiceModuleService& editedSims() {
    return LocalServiceModuleService::instance();
}

} // namespace

class EditServiceDialogTest : public QObject, private DialogCase<EditServiceDialog> {
    Q_OBJECT

    std::unique_ptr<ServiceModuleProvider> sims;

    // The margin is worked out here as price minus load, e.g. 1050 - 1000 = 50, because the row
    // goes to the store without the dialog's own arithmetic. Returns the id that openFor() needs.
    qint64 addSim(double load, double sale, std::optional<QString> number = QStringLiteral("0300-1234567")) {
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.number = number;
        sim.balance = Money::fromDouble(load);
        sim.loadAmount = Money::fromDouble(load);
        sim.salePrice = Money::fromDouble(sale);
        sim.margin = sim.salePrice - sim.loadAmount;
        return editedSims().addSim(sim);
    }

    void addPackage(const QString& name, std::optional<qint64> simId, double price) {
        SimPackage package;
        package.name = name;
        package.simId = simId;
        package.price = Money::fromDouble(price);
        editedSims().addPackage(package);
    }

    // Rows must be stored before this call. Both loads finish before the dialog is built, since it
    // takes its SIM from the provider; value() throws if the id was not loaded. The last wait lets
    // the package list fill.
    void openFor(qint64 id) {
        runTask(sims->loadSims());
        runTask(sims->loadPackages());
        present(new EditServiceDialog(*sims, sims->simById(id).value(), host.get()));
        QTRY_VERIFY(!dialog->packagesLoading());
    }

    QStringList listedPackages() const {
        QStringList names;
        for (const SimPackage& package : dialog->packageList()->packageModel()->packages()) {
            names << package.name;
        }
        return names;
    }

private slots:
    void initTestCase() { AppTheme::loadResources(); }

    // No dialog is opened here: it needs a stored SIM, which each test prepares for itself.
    void init() {
        startCase();
        sims = std::make_unique<ServiceModuleProvider>();
    }

    void cleanup() {
        endCase();
        sims.reset();
    }

    // The amounts open exactly as stored, and saving without touching them keeps them.
    void amountsOpenAndStayAsStored_data() {
        QTest::addColumn<double>("load");
        QTest::addColumn<double>("sale");
        QTest::addColumn<QString>("loadText");
        QTest::addColumn<QString>("saleText");
        QTest::addColumn<QString>("marginText");
        // 1300 - 1234.56 = 65.44 shows as Rs 65, while the fields keep the cents.
        QTest::newRow("cents") << 1234.56 << 1300.0 << "1234.56" << "1300" << "Rs 65";
        QTest::newRow("tenths") << 999.6 << 1049.6 << "999.6" << "1049.6" << "Rs 50";
        // A load of 0 opens as an empty field, and the preview says Rs 0 although the stored
        // margin is 500 - 0 = 500.
        QTest::newRow("no load amount") << 0.0 << 500.0 << "" << "500" << "Rs 0";
    }

    void amountsOpenAndStayAsStored() {
        QFETCH(double, load);
        QFETCH(double, sale);
        QFETCH(QString, loadText);
        QFETCH(QString, saleText);
        QFETCH(QString, marginText);
        const qint64 id = addSim(load, sale);
        openFor(id);
        QCOMPARE(dialog->fields()->loadAmount()->text(), loadText);
        QCOMPARE(dialog->fields()->salePrice()->text(), saleText);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("marginAmount"))->text(), marginText);
        // Saving turns the untouched texts back into amounts, so a text rounded on opening would
        // alter the stored values.
        save();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("SIM Updated Successfully")});
        const Sim stored = editedSims().getSimById(id).value();
        QCOMPARE(stored.loadAmount, Money::fromDouble(load));
        QCOMPARE(stored.salePrice, Money::fromDouble(sale));
        QCOMPARE(stored.margin, Money::fromDouble(sale) - Money::fromDouble(load));
        QCOMPARE(stored.balance, Money::fromDouble(load));
    }

    // A cleared load amount stores 0 and the sale price as the margin; a cleared number removes it.
    void clearedFieldsAreStoredAsCleared() {
        const qint64 id = addSim(1000, 1050);
        openFor(id);
        dialog->fields()->loadAmount()->clear();
        dialog->fields()->number()->clear();
        save();
        const Sim stored = editedSims().getSimById(id).value();
        QCOMPARE(stored.loadAmount, Money());
        QCOMPARE(stored.margin, Money::fromWhole(1050));
        // An emptied number is stored as no value, not as an empty string.
        QVERIFY(!stored.number.has_value());
    }

    void emptyNameIsRefused() {
        const qint64 id = addSim(1000, 1050);
        openFor(id);
        dialog->fields()->name()->clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Please enter SIM Name")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(editedSims().getSimById(id)->name, QStringLiteral("Jazz"));
    }

    // The SIM's own packages and those linked to no SIM are listed; a package added here is stored
    // at once, and stays when the dialog is cancelled.
    void packagesAreAddedAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("toast");
        QTest::newRow("valid") << "Weekly" << "180" << true << QString();
        // An empty toast column means that no toast may appear. A missing or unreadable entry is
        // refused silently; a number that is zero or below gets the message.
        QTest::newRow("no name") << "" << "180" << false << QString();
        QTest::newRow("no price") << "Weekly" << "" << false << QString();
        QTest::newRow("price of letters") << "Weekly" << "abc" << false << QString();
        QTest::newRow("price zero") << "Weekly" << "0" << false << "Please enter a valid price";
        QTest::newRow("negative price") << "Weekly" << "-5" << false << "Please enter a valid price";
    }

    void packagesAreAddedAtOnce() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(bool, added);
        QFETCH(QString, toast);
        const qint64 id = addSim(1000, 1050);
        const qint64 other = addSim(500, 520);
        addPackage(QStringLiteral("Daily"), std::nullopt, 25);
        // Linked to the second SIM, so it has to stay out of the list but counts in the store: 2
        // packages before adding, 3 after.
        addPackage(QStringLiteral("Other's"), other, 60);
        openFor(id);
        QCOMPARE(listedPackages(), QStringList{QStringLiteral("Daily")});
        QCOMPARE(dialog->packageCount()->text(), QStringLiteral("1"));

        QTest::keyClicks(dialog->packageName(), name);
        QTest::keyClicks(dialog->packagePrice(), price);
        QTest::mouseClick(dialog->addPackageButton(), Qt::LeftButton);
        // An enabled button is taken as the end of the add, so the counts below are read after the
        // store has its row.
        QTRY_VERIFY(dialog->addPackageButton()->isEnabled());
        QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(editedSims().getAllPackages().size(), added ? 3 : 2);
        if (added) {
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(listedPackages(), (QStringList{QStringLiteral("Daily"), QStringLiteral("Weekly")}));
            QCOMPARE(dialog->packageCount()->text(), QStringLiteral("2"));
            QVERIFY(dialog->packageName()->text().isEmpty());
            QVERIFY(dialog->packagePrice()->text().isEmpty());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
            QCOMPARE(editedSims().getAllPackages().size(), 3);
        } else {
            // A refused entry stays in the fields to be corrected, letters in the price included.
            QCOMPARE(dialog->packageName()->text(), name);
            QCOMPARE(dialog->packagePrice()->text(), price);
        }
    }

    // Deleting a package linked to no SIM deletes it for every SIM.
    // Opened while the packages are still being read (the screen reads them after the SIMs), the
    // dialog shows the spinner until the read ends and then the SIM's packages, not "No packages
    // added yet."; opened after the read, it shows them at once.
    void packagesReadWhileOpenComeWhenTheReadEnds_data() {
        QTest::addColumn<bool>("readUnderWay");
        QTest::newRow("opened while the packages are read") << true;
        QTest::newRow("opened after the read") << false;
    }

    void packagesReadWhileOpenComeWhenTheReadEnds() {
        QFETCH(bool, readUnderWay);
        const qint64 id = addSim(1000, 1050);
        addPackage(QStringLiteral("Weekly"), id, 150);
        addPackage(QStringLiteral("Daily"), std::nullopt, 25);
        runTask(sims->loadSims());
        std::optional<HeldReader> held;
        std::optional<QCoro::Task<void>> read;
        if (readUnderWay) {
            // The hold has to be in place before loadPackages() is called, because a QCoro task
            // starts running at the call and not when it is awaited.
            held.emplace();
            read.emplace(sims->loadPackages());
        } else {
            runTask(sims->loadPackages());
        }
        // openFor() cannot be used here: it waits for the loading to end, and the held read would
        // keep it waiting.
        present(new EditServiceDialog(*sims, sims->simById(id).value(), host.get()));
        // Daily is expected first although Weekly was stored first, so the list does not follow
        // the order of storing.
        const QStringList expected{QStringLiteral("Daily"), QStringLiteral("Weekly")};
        if (readUnderWay) {
            // The dialog's own turn to fill the list has come and gone; the read is still held.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QVERIFY(dialog->packagesLoading());
            QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("noPackagesText"))->isVisibleTo(dialog));
            QVERIFY(listedPackages().isEmpty());
            held->release();
        }
        // After the release the dialog has to pick up the packages by itself, as nothing here asks
        // it to reload.
        QTRY_COMPARE(listedPackages(), expected);
        QVERIFY(!dialog->packagesLoading());
        QCOMPARE(dialog->packageCount()->text(), QStringLiteral("2"));
        QVERIFY(dialog->packageList()->isVisibleTo(dialog));
        if (read) {
            // The started task is awaited, so the coroutine is over before the provider it runs on
            // is freed.
            runTask(std::move(*read));
        }
    }

    void deletingAnUnlinkedPackage() {
        const qint64 id = addSim(1000, 1050);
        addPackage(QStringLiteral("Daily"), std::nullopt, 25);
        openFor(id);
        QCOMPARE(listedPackages(), QStringList{QStringLiteral("Daily")});
        const QModelIndex row = dialog->packageList()->packageModel()->index(0);
        // The delete icon is an area within the row rather than a widget, so the click goes to the
        // viewport at the centre of that area.
        QTest::mouseClick(dialog->packageList()->viewport(), Qt::LeftButton, {},
                          dialog->packageList()->deleteArea(row).center());
        QTRY_VERIFY(listedPackages().isEmpty());
        QVERIFY(editedSims().getAllPackages().isEmpty());
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("noPackagesText"))->isVisibleTo(dialog));
    }
};

QTEST_MAIN(EditServiceDialogTest)
#include "edit_service_dialog_test.moc"
