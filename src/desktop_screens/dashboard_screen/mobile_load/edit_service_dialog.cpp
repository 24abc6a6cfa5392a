/*
 * Edits a stored SIM and manages the packages linked to it in the same dialog. The two parts are
 * saved separately: adding or deleting a package goes to ServiceModuleProvider at once, while the
 * SIM's own fields are sent only by the save button. The package area switches between a spinner,
 * an empty notice and the list. loadPackages decides whether the rows can be shown yet, and
 * showPackages fills the list, the counter and the page; both run again after each package change.
 * Each coroutine checks that the dialog still exists after its wait.
 */
#include "desktop_screens/dashboard_screen/mobile_load/edit_service_dialog.h"

#include "core/shell/detached_task.h"
#include "core/values/decimal_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_package_list.h"
#include "providers/service_module_provider.h"
#include "providers/sync/synced_list_base.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// A stored amount as the field shows it: exactly, or nothing when it is not above 0.
QString storedAmountText(Money amount) {
    // A stored 0 leaves the field blank, so its placeholder shows and the user need not delete a 0
    // before typing.
    return amount.isPositive() ? DecimalText::plain(amount) : QString();
}

} // namespace

EditServiceDialog::EditServiceDialog(ServiceModuleProvider& sims, const Sim& sim, QWidget* parent)
    : FinanceDialog(parent, QStringLiteral("Edit Service"), QStringLiteral("Update SIM and package details"), 680)
    , _sims(&sims)
    , _sim(sim) {
    setObjectName(QStringLiteral("editServiceDialog"));
    const DesignScale& scale = DesignScale::instance();
    _fields = new SimFields(this, {QStringLiteral("e.g. Jazz / Zong"), QStringLiteral("Load Amount (Rs)"),
                                   QStringLiteral("Sale Price (Rs)")});
    _fields->name()->setText(sim.name);
    _fields->number()->setText(sim.number.value_or(QString()));
    _fields->loadAmount()->setText(storedAmountText(sim.loadAmount));
    _fields->salePrice()->setText(storedAmountText(sim.salePrice));
    // The first figures are worked out from the field texts, just as updateSimDetails does later,
    // so the preview and a save without edits agree.
    _fields->preview()->display(MarginPreview::figures(_fields->loadAmount()->text(), _fields->salePrice()->text()));

    auto* captionRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Linked Packages"), this);
    caption->setProperty("role", "fieldLabel");
    _count = new QLabel(QStringLiteral("0"), this);
    _count->setObjectName(QStringLiteral("linkedPackageCount"));
    _count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-weight: 700; border-radius: %3px;"
                                         " padding: 0 %4px; }")
                              .arg(AppTheme::primaryLight().name(), AppTheme::primaryDark().name())
                              .arg(scale.r(9))
                              .arg(scale.w(8)));
    captionRow->addWidget(caption);
    captionRow->addWidget(_count);
    captionRow->addStretch();
    content()->addLayout(captionRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
    content()->addWidget(divider);

    auto* addRow = new QGridLayout;
    addRow->setHorizontalSpacing(scale.w(12));
    _packageName = addField(addRow, 0, 0, QStringLiteral("Package Name"), QStringLiteral("e.g. Monthly Super"),
                            QStringLiteral("newPackageName"));
    _packagePrice =
        addField(addRow, 0, 1, QStringLiteral("Price"), QStringLiteral("0.0"), QStringLiteral("newPackagePrice"), true);
    _addPackage = new QPushButton(AppIcons::icon(QStringLiteral("plus"), Qt::white), QStringLiteral("Add"), this);
    _addPackage->setObjectName(QStringLiteral("addPackageButton"));
    _addPackage->setProperty("variant", "primary");
    _addPackage->setCursor(Qt::PointingHandCursor);
    addRow->addWidget(_addPackage, 0, 2, Qt::AlignBottom);
    addRow->setColumnStretch(0, 2);
    addRow->setColumnStretch(1, 1);
    content()->addLayout(addRow);

    _packageArea = new QStackedWidget(this);
    _packageArea->setObjectName(QStringLiteral("packageArea"));
    // The height is fixed so that the dialog keeps its size when the area changes pages or the
    // list grows.
    _packageArea->setFixedHeight(scale.h(200));
    _packageArea->setStyleSheet(QStringLiteral("#packageArea { background: #F8FAFC; border: 1px solid %1;"
                                               " border-radius: %2px; }")
                                    .arg(AppTheme::border().name())
                                    .arg(scale.r(10)));
    auto* spinnerPage = new QWidget(_packageArea);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new ProgressRing(AppTheme::primary(), scale.r(28), spinnerPage), 0, Qt::AlignCenter);
    auto* emptyPage = new QWidget(_packageArea);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    auto* emptyIcon = new QLabel(emptyPage);
    emptyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("box"), AppTheme::textMuted(), scale.r(32)));
    auto* emptyText = new QLabel(QStringLiteral("No packages added yet."), emptyPage);
    emptyText->setObjectName(QStringLiteral("noPackagesText"));
    emptyText->setProperty("role", "muted");
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    _packageList = new SimPackageList(_packageArea);
    // The order of these three calls sets the page numbers used by loadPackages and showPackages:
    // 0 spinner, 1 empty notice, 2 list.
    _packageArea->addWidget(spinnerPage);
    _packageArea->addWidget(emptyPage);
    _packageArea->addWidget(_packageList);
    content()->addWidget(_packageArea);

    addButtons(QStringLiteral("Cancel"), QStringLiteral("Save Changes"));

    connect(_addPackage, &QPushButton::clicked, this,
            [this] { DetachedTask::start(addNewPackage(), QStringLiteral("Add new package")); });
    // The list only asks for a deletion by package id; the dialog carries it out and refreshes the
    // list.
    connect(_packageList, &SimPackageList::deleteRequested, this,
            [this](qint64 id) { DetachedTask::start(deletePackage(id), QStringLiteral("Delete package")); });
    connect(saveButton(), &QPushButton::clicked, this,
            [this] { DetachedTask::start(updateSimDetails(), QStringLiteral("Update SIM details")); });
    // The package list is filled once the dialog is on screen.
    QTimer::singleShot(0, this, &EditServiceDialog::loadPackages);
}

// Shows the packages now if they have been read, or waits for the end of the read. It may be
// called repeatedly, also while an earlier call is still waiting.
void EditServiceDialog::loadPackages() {
    // showPackages reads the id without a test of its own, so a SIM without an id must stop here.
    if (!_sims || !_sim.id) {
        return;
    }
    const SyncedListBase& rows = _sims->packageRows();
    if (rows.isLoading() || !rows.loaded()) {
        // The packages are still being read (the screen reads them after the SIMs): the spinner stays
        // until the read has ended, and the list is filled then.
        _packagesLoading = true;
        _packageArea->setCurrentIndex(0);
        // A second call during the same wait finds the connection already set and adds no other,
        // so the list is not filled twice for one read.
        if (!_packagesRead) {
            _packagesRead = connect(&rows, &SyncedListBase::changed, this, [this] {
                // The changed signal can also arrive in the middle of a read; such calls are
                // passed over. Only the end of loading is tested, so a read that ended without
                // rows being loaded also takes the spinner away.
                if (_sims && !_sims->packageRows().isLoading()) {
                    // Emptying the stored handle while disconnecting makes this a one-time
                    // listener and lets a later loadPackages call wait again.
                    disconnect(std::exchange(_packagesRead, {}));
                    showPackages();
                }
            });
        }
        return;
    }
    showPackages();
}

// Expects a living provider and a SIM with an id, which both callers have checked.
void EditServiceDialog::showPackages() {
    const QList<SimPackage> packages = _sims->getPackagesForSim(*_sim.id);
    _packageList->packageModel()->setPackages(packages);
    // Counter and page come from the same list: three packages give 3 and page 2, none gives 0 and
    // page 1.
    _count->setText(QString::number(packages.size()));
    _packagesLoading = false;
    _packageArea->setCurrentIndex(packages.isEmpty() ? 1 : 2);
}

// Stores a package for this SIM right away, without waiting for the dialog to be saved.
QCoro::Task<void> EditServiceDialog::addNewPackage() {
    const QString name = _packageName->text();
    const QString priceText = _packagePrice->text();
    // An add and a delete share one busy flag, so only one package change runs at a time. Blank
    // fields end the call quietly.
    if (_packageBusy || !_sims || name.isEmpty() || priceText.isEmpty()) {
        co_return;
    }
    // Text that cannot be read as an amount ends the call without a message, while a readable
    // amount that is not above 0, such as 0, gets the warning below.
    const std::optional<Money> price = Money::parse(priceText);
    if (!price) {
        co_return;
    }
    if (!price->isPositive()) {
        AppNotifier::warning(this, QStringLiteral("Please enter a valid price"));
        co_return;
    }
    // Outlives the dialog inside the coroutine, so the check after the wait is valid even if the
    // dialog has been deleted.
    QPointer<EditServiceDialog> self(this);
    _packageBusy = true;
    _addPackage->setEnabled(false);
    const bool added = co_await _sims->addPackage(name, _sim.id, *price);
    if (!self) {
        co_return;
    }
    _packageBusy = false;
    _addPackage->setEnabled(true);
    // The fields are emptied only after a success; otherwise the typed name and price stay for
    // another try.
    if (added) {
        _packageName->clear();
        _packagePrice->clear();
        loadPackages();
    }
}

QCoro::Task<void> EditServiceDialog::deletePackage(qint64 id) {
    if (_packageBusy || !_sims) {
        co_return;
    }
    QPointer<EditServiceDialog> self(this);
    _packageBusy = true;
    // The list is switched off during the deletion, so no further delete request can come from it.
    _packageList->setEnabled(false);
    // No result is taken from the call; the reload below shows whatever packages the provider then
    // holds.
    co_await _sims->deletePackage(id);
    if (!self) {
        co_return;
    }
    // The flag must be released after the wait on the path where the dialog lives on, or later
    // adds and deletes would be refused.
    _packageBusy = false;
    _packageList->setEnabled(true);
    loadPackages();
}

// Sends the edited SIM fields to the provider. Only the name is required: unlike AddSimDialog, the
// amounts are not checked, so a SIM whose stored amount shows as blank can still be renamed.
QCoro::Task<void> EditServiceDialog::updateSimDetails() {
    if (saveButton()->isBusy() || !_sims) {
        co_return;
    }
    const QString name = _fields->name()->text();
    if (name.isEmpty()) {
        AppNotifier::warning(this, QStringLiteral("Please enter SIM Name"));
        co_return;
    }
    const MarginPreview::Figures figures =
        MarginPreview::figures(_fields->loadAmount()->text(), _fields->salePrice()->text());
    // Starting from a copy keeps the id and whatever else the form does not edit. _sim itself
    // stays as it was, so a failed save changes nothing in the dialog.
    Sim changed = _sim;
    changed.name = name;
    // An emptied number removes the stored one.
    changed.number = _fields->typedNumber();
    changed.loadAmount = figures.load;
    changed.salePrice = figures.sale;
    // The margin is written together with the two amounts it comes from; leaving it out would keep
    // the one from before the edit.
    changed.margin = figures.margin;
    QPointer<EditServiceDialog> self(this);
    setSaving(true);
    const bool saved = co_await _sims->updateSim(changed);
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (saved) {
        // accept() hides the dialog, so the success notice goes to the parent window; the dialog
        // serves as host only when it has no parent.
        QWidget* host = parentWidget() != nullptr ? parentWidget() : this;
        accept();
        AppNotifier::success(host, QStringLiteral("SIM Updated Successfully"));
        co_return;
    }
    // The provider may have been destroyed during the wait, so it is tested before its message is
    // read, and an empty message gives way to the general text.
    const QString reason = _sims ? _sims->errorMessage().value_or(QString()) : QString();
    AppNotifier::error(this, reason.isEmpty() ? QStringLiteral("Failed to update SIM") : reason);
}
