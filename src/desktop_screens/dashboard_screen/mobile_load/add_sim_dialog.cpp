/*
 * Builds a form from the shared SimFields block and stores what is typed there as a new SIM. The
 * save button starts saveSim, which reads the texts once, checks them, waits for
 * ServiceModuleProvider and then closes the dialog or shows why it failed.
 */
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"

#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "providers/service_module_provider.h"

#include <QLineEdit>

AddSimDialog::AddSimDialog(ServiceModuleProvider& sims, QWidget* parent)
    : FinanceDialog(parent, QStringLiteral("Add New SIM"), QStringLiteral("Register a new service provider"), 620)
    , _sims(&sims) {
    setObjectName(QStringLiteral("addSimDialog"));
    _fields = new SimFields(this, {QStringLiteral("e.g. Jazz / Zong / Telenor"), QStringLiteral("Load Amount (Rs) *"),
                                   QStringLiteral("Sale Price (Rs) *")});
    addButtons(QStringLiteral("Cancel"), QStringLiteral("Save SIM"));
    connect(saveButton(), &QPushButton::clicked, this,
            [this] { DetachedTask::start(saveSim(), QStringLiteral("Save SIM")); });
}

QCoro::Task<void> AddSimDialog::saveSim() {
    // A click during a running save, or after the provider has been destroyed, does nothing.
    if (saveButton()->isBusy() || !_sims) {
        co_return;
    }
    const QString name = _fields->name()->text();
    // Load, sale price and margin come from one reading of the two texts, so the stored margin
    // belongs to the stored amounts.
    const MarginPreview::Figures figures =
        MarginPreview::figures(_fields->loadAmount()->text(), _fields->salePrice()->text());
    if (name.isEmpty()) {
        AppNotifier::warning(this, QStringLiteral("Please enter SIM Name"));
        co_return;
    }
    // Each amount is checked on its own and must be above 0; the two are not compared with each
    // other, and the number is not checked at all.
    if (!figures.load.isPositive()) {
        AppNotifier::warning(this, QStringLiteral("Please enter valid Load Amount"));
        co_return;
    }
    if (!figures.sale.isPositive()) {
        AppNotifier::warning(this, QStringLiteral("Please enter valid Sale Price"));
        co_return;
    }
    // Needed after the wait, when the dialog itself may no longer exist.
    QPointer<AddSimDialog> self(this);
    setSaving(true);
    const bool saved =
        co_await _sims->addSim(name, _fields->typedNumber(), figures.load, figures.margin, figures.sale);
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (saved) {
        AppNotifier::success(this, QStringLiteral("SIM Saved Successfully!"));
        accept();
        co_return;
    }
    const QString reason = _sims ? _sims->errorMessage().value_or(QString()) : QString();
    AppNotifier::error(this, reason.isEmpty() ? QStringLiteral("Failed to add SIM") : reason);
}
