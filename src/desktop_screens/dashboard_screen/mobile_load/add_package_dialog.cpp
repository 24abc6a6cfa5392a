/*
 * Collects a SIM, a name and a price and asks ServiceModuleProvider to store them as a new
 * package. The chosen SIM is kept as an id in _chosenSim, not as a list position, so fillSims can
 * rebuild the combo box on each change of the provider and find the choice again. The link hint is
 * visible exactly while no SIM is chosen. The save button starts savePackage, which refuses
 * incomplete input before it enters the saving state, then waits for the provider and closes the
 * dialog on success.
 */
#include "desktop_screens/dashboard_screen/mobile_load/add_package_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "providers/service_module_provider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AddPackageDialog::AddPackageDialog(ServiceModuleProvider& sims, QWidget* parent)
    : FinanceDialog(parent, Lang::translate(QStringLiteral("Add Package")),
                    Lang::translate(QStringLiteral("Create a new package for a SIM")), 560)
    , _sims(&sims)
    , _simChoice(new QComboBox(this))
    , _linkHint(new QWidget(this)) {
    setObjectName(QStringLiteral("addPackageDialog"));
    const DesignScale& scale = DesignScale::instance();

    auto* simLabel = new QLabel(Lang::translate(QStringLiteral("Select SIM *")), this);
    simLabel->setProperty("role", "fieldLabel");
    _simChoice->setObjectName(QStringLiteral("packageSim"));
    _simChoice->setPlaceholderText(Lang::translate(QStringLiteral("Choose a SIM")));
    _simChoice->setMinimumHeight(scale.h(46));
    // The two-string arg fills %1 and %2 in one go, and each later arg fills the lowest number
    // left. %6 stands twice, so the last value sets both the width and the height of the arrow; a
    // new placeholder must keep this order.
    _simChoice->setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: %3px;"
                                             " padding: 0 %4px; }"
                                             "QComboBox::drop-down { border: none; width: %5px; }"
                                             "QComboBox::down-arrow { image: url(:/icons/chevron_down.svg); width: %6px;"
                                             " height: %6px; }")
                                  .arg(AppTheme::surface().name(), AppTheme::border().name())
                                  .arg(scale.r(10))
                                  .arg(scale.w(12))
                                  .arg(scale.w(32))
                                  .arg(scale.r(14)));
    simLabel->setBuddy(_simChoice);
    auto* simColumn = new QVBoxLayout;
    simColumn->setSpacing(scale.h(6));
    simColumn->addWidget(simLabel);
    simColumn->addWidget(_simChoice);
    content()->addLayout(simColumn);

    _linkHint->setObjectName(QStringLiteral("packageLinkHint"));
    auto* hintRow = new QHBoxLayout(_linkHint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    auto* hintIcon = new QLabel(_linkHint);
    hintIcon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppTheme::info(), scale.r(16)));
    auto* hintText = new QLabel(Lang::translate(QStringLiteral("A package must be linked to a specific SIM.")), _linkHint);
    hintText->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::info().name()));
    hintRow->addWidget(hintIcon);
    hintRow->addWidget(hintText, 1);
    content()->addWidget(_linkHint);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scale.w(16));
    _name = addField(grid, 0, 0, QStringLiteral("Package Name *"), QStringLiteral("e.g. Monthly Super"),
                     QStringLiteral("packageName"));
    _price = addField(grid, 0, 1, QStringLiteral("Price (Rs) *"), QStringLiteral("0.0"), QStringLiteral("packagePrice"), true);
    // Spare width is shared 3 to 2, so the name gets three fifths of it.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    content()->addLayout(grid);
    addButtons(QStringLiteral("Cancel"), QStringLiteral("Save Package"));

    // The signal below only tells of later changes, so the SIMs already held are filled in by hand
    // first. Both the combo box and the hint must exist by now.
    fillSims();
    connect(&sims, &ServiceModuleProvider::changed, this, &AddPackageDialog::fillSims);
    // QComboBox sends activated only when the user picks an entry, so the index changes made by
    // fillSims do not reach this handler.
    connect(_simChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant id = _simChoice->itemData(index);
        // An entry without data gives an invalid QVariant; turning that into a number would give 0
        // and pass for a real id, so it becomes no choice instead.
        _chosenSim = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        _linkHint->setVisible(!_chosenSim);
    });
    connect(saveButton(), &QPushButton::clicked, this,
            [this] { DetachedTask::start(savePackage(), QStringLiteral("Save package")); });
}

// Rebuilds the list from the provider and restores the choice by id. If id 7 was the third entry
// and is now the first, chosenIndex becomes 0 and the user keeps the selection.
void AddPackageDialog::fillSims() {
    if (!_sims) {
        return;
    }
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being signalled until the function returns.
    const QSignalBlocker quiet(_simChoice);
    _simChoice->clear();
    int chosenIndex = -1;
    for (const Sim& sim : _sims->sims()) {
        // A package is linked by SIM id, so a SIM without one cannot be offered. Skipping it also
        // keeps the comparison below from matching two empty ids.
        if (!sim.id) {
            continue;
        }
        _simChoice->addItem(QStringLiteral("%1 (%2)").arg(sim.name, sim.number.value_or(QStringLiteral("N/A"))),
                            QVariant::fromValue<qlonglong>(*sim.id));
        if (_chosenSim == sim.id) {
            chosenIndex = _simChoice->count() - 1;
        }
    }
    // The chosen SIM is no longer in the list, or none was chosen: the id is dropped so that
    // savePackage cannot link to a SIM the user no longer sees.
    if (chosenIndex < 0) {
        _chosenSim.reset();
    }
    // An index of -1 selects nothing, and the combo box shows its placeholder again.
    _simChoice->setCurrentIndex(chosenIndex);
    _linkHint->setVisible(!_chosenSim);
}

QCoro::Task<void> AddPackageDialog::savePackage() {
    if (saveButton()->isBusy() || !_sims) {
        co_return;
    }
    // The checks run in the order SIM, name, price, and the first that fails gives the only
    // warning.
    if (!_chosenSim) {
        AppNotifier::warning(this, QStringLiteral("Please select a SIM first"));
        co_return;
    }
    const QString name = _name->text();
    if (name.isEmpty()) {
        AppNotifier::warning(this, QStringLiteral("Please enter Package Name"));
        co_return;
    }
    if (_price->text().isEmpty()) {
        AppNotifier::warning(this, QStringLiteral("Please enter Package Price"));
        co_return;
    }
    // An empty price was answered above with its own message; this step catches amounts such as 0
    // that were typed but are not above 0.
    const Money price = MarginPreview::typedAmount(_price->text());
    if (!price.isPositive()) {
        AppNotifier::warning(this, QStringLiteral("Please enter a valid price"));
        co_return;
    }
    // The dialog may be destroyed while the provider works, so this local pointer is checked
    // before any member is used again.
    QPointer<AddPackageDialog> self(this);
    setSaving(true);
    const bool saved = co_await _sims->addPackage(name, _chosenSim, price);
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (saved) {
        AppNotifier::success(this, QStringLiteral("Package Saved Successfully!"));
        accept();
        co_return;
    }
    // On failure the dialog stays open with the typed values, and the provider's own message is
    // preferred when there is one.
    const QString reason = _sims ? _sims->errorMessage().value_or(QString()) : QString();
    AppNotifier::error(this, reason.isEmpty() ? QStringLiteral("Failed to add Package") : reason);
}
