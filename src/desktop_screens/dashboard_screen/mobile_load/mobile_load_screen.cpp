/*
 * Shows SIM services and digital accounts as two tabs of one page and opens the dialogs that add,
 * edit and delete them. Data flows one way: the two holders load and change it, their changed
 * signals call showSims and showAccounts, and these hand the lists to the table models and pick
 * the loading, empty or table view. User actions go back to the holders through dialogs or
 * detached coroutines. As the screen, a dialog or a holder can disappear while a coroutine waits,
 * the delete and load coroutines check guarded pointers after each wait before touching them.
 */
#include "desktop_screens/dashboard_screen/mobile_load/mobile_load_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/account_table_model.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_edit_digital_account_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_package_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/edit_service_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_package_list.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/digital_banking_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor tabFill(0x0F, 0x4C, 0x5C);

// One tab of the switcher: filled dark teal with a white icon and bold white text when selected,
// plain grey otherwise; the fill fades in and out over 200 ms.
class MobileLoadTab : public QAbstractButton {
public:
    // The tab does not decide whether it is selected: selectTab sets the checked state, and the
    // toggled signal then starts the fade.
    MobileLoadTab(const QString& text, const QString& icon, QWidget* parent)
        : QAbstractButton(parent)
        , _icon(icon)
        , _fade(new QVariantAnimation(this)) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        _fade->setDuration(200);
        connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _fill = value.toDouble();
            update();
        });
        connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            // The fade starts from the current fill rather than from 0 or 1, so a switch in
            // mid-fade does not jump: a tab at 0.6 that is switched off runs from 0.6 down to 0.
            _fade->stop();
            _fade->setStartValue(_fill);
            _fade->setEndValue(on ? 1.0 : 0.0);
            _fade->start();
        });
    }

    // Measures the text in bold even when the tab is not selected, so selecting it does not change
    // its width. The 70 covers the icon, the gap and the side padding.
    QSize sizeHint() const override {
        const DesignScale& scale = DesignScale::instance();
        QFont bold = font();
        bold.setBold(true);
        return QSize(QFontMetrics(bold).horizontalAdvance(text()) + scale.w(70), scale.h(44));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const DesignScale& scale = DesignScale::instance();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = tabFill;
        // Only the fill fades; the ink and the font weight below switch at once with the checked
        // state.
        fill.setAlphaF(_fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), scale.r(10), scale.r(10));
        const bool on = isChecked();
        const QColor ink = on ? QColor(Qt::white) : AppTheme::textMuted();
        const int icon = scale.r(20);
        QFont textFont = font();
        textFont.setBold(on);
        const int textWidth = QFontMetrics(textFont).horizontalAdvance(text());
        // Centres icon, gap and text as one group. With a width of 200, an icon of 20, a gap of 8
        // and a text of 90, the group starts at (200 - 20 - 8 - 90) / 2 = 41.
        const int left = (width() - icon - scale.w(8) - textWidth) / 2;
        painter.drawPixmap(left, (height() - icon) / 2, AppIcons::pixmap(_icon, ink, icon));
        painter.setFont(textFont);
        painter.setPen(ink);
        painter.drawText(QRect(left + icon + scale.w(8), 0, textWidth + 2, height()), Qt::AlignVCenter, text());
    }

private:
    QString _icon;
    QVariantAnimation* _fade;
    // Opacity of the fill, from 0 (not selected) to 1 (selected). It follows the animation and is
    // the start value of the next fade.
    double _fill = 0;
};

// The loading ring, the empty state and the table of one tab.
ListStack* tabContent(QWidget* table, const QString& icon, const QString& line, const QString& hint,
                      const QString& emptyName, QWidget* parent) {
    const DesignScale& scale = DesignScale::instance();
    auto* stack = new ListStack(QString(), parent);
    auto* empty = new QWidget(stack);
    empty->setObjectName(emptyName);
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* picture = new QLabel(empty);
    picture->setPixmap(AppIcons::pixmap(icon, AppTheme::borderStrong(), scale.r(64)));
    auto* text = new QLabel(line, empty);
    text->setProperty("role", "heading");
    auto* under = new QLabel(hint, empty);
    under->setProperty("role", "muted");
    // Equal stretches above and below keep the picture and its texts in the vertical middle.
    emptyColumn->addStretch();
    emptyColumn->addWidget(picture, 0, Qt::AlignCenter);
    emptyColumn->addWidget(text, 0, Qt::AlignCenter);
    emptyColumn->addWidget(under, 0, Qt::AlignCenter);
    emptyColumn->addStretch();
    stack->setEmptyView(empty);
    stack->setListView(table);
    return stack;
}

// Shares the width evenly among all columns but the last, which stays at actionWidth for the
// icons. With 5 columns, 0 to 3 stretch and 4 is fixed. The table must have its model by now,
// because a resize mode can only be set on a section that exists.
void styleHeader(QHeaderView* header, int columns, int actionWidth) {
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // A tree view's header stretches its last section by default, which would override the fixed
    // width of the action column.
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < columns - 1; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    header->setSectionResizeMode(columns - 1, QHeaderView::Fixed);
    header->resizeSection(columns - 1, actionWidth);
}

} // namespace

// Builds both tabs completely, then connects the signals, then shows whatever the holders already
// have. selectTab has to wait until the buttons, the tabs and the stacked contents exist, since it
// touches all of them.
MobileLoadScreen::MobileLoadScreen(const FrameHolders& frame, ServiceModuleProvider& sims,
                                   DigitalBankingProvider& accounts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MobileLoadScreen"));
    _sims = &sims;
    _accounts = &accounts;
    _settings = &frame.settings;
    const DesignScale& scale = DesignScale::instance();
    ListLook look;
    look.bodySpacing = -1;
    look.buttonIcon = 0;
    _page = new ListPage(frame, QStringLiteral("Mobile Load"),
                         Lang::translate(QStringLiteral("Mobile Load Services")),
                         Lang::translate(QStringLiteral("Dashboard > Mobile Load")), this, look);
    // Heading and trail belong to the page and are found by object name; selectTab allows for
    // either being null.
    _heading = _page->findChild<QLabel*>(QStringLiteral("managementHeading"));
    _trail = _page->findChild<QLabel*>(QStringLiteral("managementLine"));

    _addPackage = _page->addHeadingButton(Lang::translate(QStringLiteral("Add Package")),
                                          QStringLiteral("addPackageButton"), QString(),
                                          QStringLiteral("package"), AppTheme::primary());
    _addSim =
        _page->addHeadingButton(Lang::translate(QStringLiteral("Add SIM")), QStringLiteral("addSimButton"),
                                QStringLiteral("primary"), QStringLiteral("plus"), Qt::white);
    _addAccount = _page->addHeadingButton(Lang::translate(QStringLiteral("Add Account")),
                                          QStringLiteral("addAccountButton"), QStringLiteral("primary"),
                                          QStringLiteral("plus"), Qt::white);

    auto* switcher = new QFrame(this);
    switcher->setObjectName(QStringLiteral("mobileLoadTabs"));
    switcher->setStyleSheet(QStringLiteral("#mobileLoadTabs { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                .arg(AppTheme::surface().name(), AppTheme::border().name())
                                .arg(scale.r(12)));
    auto* switcherRow = new QHBoxLayout(switcher);
    switcherRow->setContentsMargins(scale.w(4), scale.h(4), scale.w(4), scale.h(4));
    switcherRow->setSpacing(scale.w(4));
    // The order must match the tab constants and the order of the pages in _tabContent, because
    // the same index names the button, the tab passed to selectTab and the page shown.
    const QList<std::pair<QString, QString>> tabs{{QStringLiteral("SIM Services"), QStringLiteral("sim_card")},
                                                  {QStringLiteral("Digital Accounts"), QStringLiteral("wallet")}};
    for (int index = 0; index < tabs.size(); ++index) {
        auto* tab = new MobileLoadTab(Lang::translate(tabs.at(index).first), tabs.at(index).second, switcher);
        tab->setObjectName(index == simServices ? QStringLiteral("simServicesTab") : QStringLiteral("digitalAccountsTab"));
        // Uses clicked, which setChecked does not emit, so selectTab can set the buttons without
        // calling itself. A click on the selected tab unchecks it first, and selectTab checks it
        // again.
        connect(tab, &QAbstractButton::clicked, this, [this, index] { selectTab(index); });
        switcherRow->addWidget(tab);
        _tabButtons.append(tab);
    }
    auto* switcherLine = new QHBoxLayout;
    switcherLine->addWidget(switcher);
    switcherLine->addStretch();
    _page->body()->addSpacing(scale.h(12));
    _page->body()->addLayout(switcherLine);
    _page->body()->addSpacing(scale.h(8));

    _simModel = new SimTableModel(this);
    _simTable = new QTreeView(this);
    _simTable->setObjectName(QStringLiteral("simTable"));
    _simTable->setModel(_simModel);
    // The view does not take ownership of a delegate, so the table is made its parent. The account
    // table does the same.
    _simDelegate = new FinanceTableDelegate(_simTable);
    _simTable->setItemDelegate(_simDelegate);
    // Without arrows and indentation the SIM rows look like a flat table; unfolding goes through
    // toggleSim alone.
    _simTable->setRootIsDecorated(false);
    _simTable->setIndentation(0);
    // The view's own expansion would bypass _unfolded, and the row would be folded wrongly after
    // the next model reset.
    _simTable->setExpandsOnDoubleClick(false);
    _simTable->setSelectionMode(QAbstractItemView::NoSelection);
    _simTable->setFocusPolicy(Qt::NoFocus);
    _simTable->setMouseTracking(true);
    _simTable->setFrameShape(QFrame::NoFrame);
    styleHeader(_simTable->header(), SimTableModel::columnCount_, scale.w(110));

    _accountModel = new AccountTableModel(this);
    _accountTable = new QTableView(this);
    _accountTable->setObjectName(QStringLiteral("accountTable"));
    _accountTable->setModel(_accountModel);
    _accountDelegate = new FinanceTableDelegate(_accountTable);
    _accountTable->setItemDelegate(_accountDelegate);
    _accountTable->setSelectionMode(QAbstractItemView::NoSelection);
    _accountTable->setFocusPolicy(Qt::NoFocus);
    _accountTable->setShowGrid(false);
    _accountTable->setMouseTracking(true);
    _accountTable->setFrameShape(QFrame::NoFrame);
    _accountTable->verticalHeader()->hide();
    // A table view does not ask the delegate for row heights by itself, so the 56 of the
    // delegate's size hint is repeated here.
    _accountTable->verticalHeader()->setDefaultSectionSize(scale.h(56));
    styleHeader(_accountTable->horizontalHeader(), AccountTableModel::columnCount_, scale.w(110));

    _simContent = tabContent(_simTable, QStringLiteral("sim_card"),
                             Lang::translate(QStringLiteral("No SIM services added yet.")),
                             Lang::translate(QStringLiteral("Click 'Add SIM' to create one")),
                             QStringLiteral("noSimsState"), this);
    _accountContent =
        tabContent(_accountTable, QStringLiteral("wallet"),
                   Lang::translate(QStringLiteral("No Digital Accounts Added.")),
                   Lang::translate(QStringLiteral("Click 'Add Account' to setup EasyPaisa, JazzCash, etc.")),
                   QStringLiteral("noAccountsState"), this);
    // Pages are added in the order of the tab constants, as selectTab uses the tab as the page
    // index.
    _tabContent = new QStackedWidget(this);
    _tabContent->addWidget(_simContent);
    _tabContent->addWidget(_accountContent);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("mobileLoadCard"));
    card->setProperty("role", "card");
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(scale.w(8), scale.h(8), scale.w(8), scale.h(8));
    cardColumn->addWidget(_tabContent);
    card->setMinimumHeight(scale.h(560));
    _page->body()->addWidget(card, 1);

    connect(_addPackage, &QPushButton::clicked, this, &MobileLoadScreen::openAddPackage);
    connect(_addSim, &QPushButton::clicked, this, &MobileLoadScreen::openAddSim);
    connect(_addAccount, &QPushButton::clicked, this, [this] { openAccountDialog(std::nullopt); });
    // Only top-level rows toggle; a chip row has a parent and is ignored. The action column is
    // left out because its icons report through the delegate, and a press on one must not fold the
    // row as well.
    connect(_simTable, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !index.parent().isValid() && index.column() != SimTableModel::action) {
            toggleSim(index.row());
        }
    });
    connect(_simDelegate, &FinanceTableDelegate::actionClicked, this,
            [this](const QModelIndex& index, FinanceTableDelegate::Action action) {
                onSimAction(index.row(), action == FinanceTableDelegate::Action::edit);
            });
    connect(_accountDelegate, &FinanceTableDelegate::actionClicked, this,
            [this](const QModelIndex& index, FinanceTableDelegate::Action action) {
                onAccountAction(index.row(), action == FinanceTableDelegate::Action::edit);
            });
    // Connected after setModel on purpose: slots run in the order of their connection, so the view
    // has already dropped its expanded rows when restoreUnfolded expands them again.
    connect(_simModel, &QAbstractItemModel::modelReset, this, &MobileLoadScreen::restoreUnfolded);
    if (_sims) {
        connect(_sims, &ServiceModuleProvider::changed, this, &MobileLoadScreen::showSims);
    }
    if (_accounts) {
        connect(_accounts, &DigitalBankingProvider::changed, this, &MobileLoadScreen::showAccounts);
    }
    // The SIMs' amounts and packages, and the accounts' balances, are written again in the new
    // currency.
    connect(_settings, &SettingsProvider::currencyChanged, this, [this] {
        showSims();
        showAccounts();
    });

    // Until the first load has ended, the tabs show the holders' present state, whether that is
    // loading, empty or a list from before.
    selectTab(simServices);
    showSims();
    showAccounts();
    // The holders load once the screen is on screen.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(loadAll(), QStringLiteral("Services load")); });
}

QStackedWidget* MobileLoadScreen::simContent() const {
    return _simContent;
}

QStackedWidget* MobileLoadScreen::accountContent() const {
    return _accountContent;
}

// Answers null for an index outside the tabs.
QAbstractButton* MobileLoadScreen::tabButton(int tab) const {
    return tab >= 0 && tab < _tabButtons.size() ? _tabButtons.at(tab) : nullptr;
}

// Any value other than digitalAccounts selects the SIM tab, so _tab is always a valid index. The
// heading, the trail, the add buttons and the page shown follow from it.
void MobileLoadScreen::selectTab(int tab) {
    _tab = tab == digitalAccounts ? digitalAccounts : simServices;
    const bool sims = _tab == simServices;
    for (int index = 0; index < _tabButtons.size(); ++index) {
        // The buttons are in no exclusive group, so each one is set here; those that change start
        // their fade.
        _tabButtons.at(index)->setChecked(index == _tab);
    }
    if (_heading != nullptr) {
        _heading->setText(Lang::translate(sims ? QStringLiteral("Mobile Load Services")
                                               : QStringLiteral("Digital Banking")));
    }
    if (_trail != nullptr) {
        _trail->setText(Lang::translate(sims ? QStringLiteral("Dashboard > Mobile Load")
                                             : QStringLiteral("Dashboard > Digital Banking")));
    }
    _addPackage->setVisible(sims);
    _addSim->setVisible(sims);
    _addAccount->setVisible(!sims);
    _tabContent->setCurrentIndex(_tab);
}

// Runs the loads one after another, each holder's init before its lists. The pointers are copied
// into the coroutine because the screen may be destroyed during a wait, after which its members
// must not be read. The SIM steps go on without the screen as long as their holder lives; the
// account list is read only if the screen is still there.
QCoro::Task<void> MobileLoadScreen::loadAll() {
    QPointer<MobileLoadScreen> self(this);
    QPointer<ServiceModuleProvider> sims = _sims;
    QPointer<DigitalBankingProvider> accounts = _accounts;
    if (sims) {
        co_await sims->init();
    }
    if (sims) {
        co_await sims->loadSims();
    }
    if (sims) {
        co_await sims->loadPackages();
    }
    if (accounts) {
        co_await accounts->init();
    }
    if (self && accounts) {
        co_await accounts->loadAccounts();
    }
    // The flag is a member, so it may be written only while the screen exists.
    if (self) {
        _loaded = true;
    }
}

void MobileLoadScreen::showSims() {
    if (!_sims) {
        // Without a holder the tab counts as neither loading nor filled, which shows its empty
        // state.
        _simContent->showState(false, true);
        return;
    }
    // Filling the model first lets a model reset restore the unfolded rows before the state
    // decides which view is on top.
    _simModel->setSims(_sims->sims(), _sims->packagesBySim());
    _simContent->showState(_sims->isLoading(), _sims->sims().isEmpty());
}

void MobileLoadScreen::showAccounts() {
    if (!_accounts) {
        _accountContent->showState(false, true);
        return;
    }
    _accountModel->setAccounts(_accounts->accounts());
    _accountContent->showState(_accounts->isLoading(), _accounts->accounts().isEmpty());
}

// Unfolds again the SIMs that were open before the model was reset. They are remembered by id
// because rows move: a SIM in row 2 is in row 1 once a SIM above it is deleted. An id the model no
// longer has is forgotten.
void MobileLoadScreen::restoreUnfolded() {
    QSet<qint64> stillThere;
    for (const qint64 id : std::as_const(_unfolded)) {
        const int row = _simModel->rowOf(id);
        if (row < 0) {
            continue;
        }
        const QModelIndex simRow = _simModel->index(row, 0);
        // Child row 0 is the chip row; spanning gives it the full table width instead of the first
        // column's. The reset clears this along with the expansion, so it is set each time.
        _simTable->setFirstColumnSpanned(0, simRow, true);
        _simTable->setExpanded(simRow, true);
        stillThere.insert(id);
    }
    // Replaced only after the loop, as the set must not change while it is being walked.
    _unfolded = stillThere;
}

// Folds or unfolds one SIM and records the new state by id, so that restoreUnfolded can repeat it.
// A row outside the list is ignored.
void MobileLoadScreen::toggleSim(int row) {
    if (row < 0 || row >= _simModel->sims().size()) {
        return;
    }
    const QModelIndex simRow = _simModel->index(row, 0);
    // A SIM without an id is recorded as 0.
    const qint64 id = _simModel->sims().at(row).id.value_or(0);
    _simTable->setFirstColumnSpanned(0, simRow, true);
    const bool unfold = !_simTable->isExpanded(simRow);
    _simTable->setExpanded(simRow, unfold);
    if (unfold) {
        _unfolded.insert(id);
    } else {
        _unfolded.remove(id);
    }
}

void MobileLoadScreen::onSimAction(int row, bool edit) {
    if (row < 0 || row >= _simModel->sims().size()) {
        return;
    }
    // A copy, so the SIM stays valid if the model's list is replaced while it is in use.
    const Sim sim = _simModel->sims().at(row);
    if (edit) {
        openEditSim(sim);
    } else {
        confirmDeleteSim(sim);
    }
}

void MobileLoadScreen::onAccountAction(int row, bool edit) {
    if (row < 0 || row >= _accountModel->accounts().size()) {
        return;
    }
    const DigitalAccount account = _accountModel->accounts().at(row);
    if (edit) {
        openAccountDialog(account);
    } else {
        confirmDeleteAccount(account);
    }
}

void MobileLoadScreen::openAddSim() {
    if (!_sims) {
        return;
    }
    // The dialog is parented to the top-level window and deletes itself when closed. open()
    // returns at once, so nothing after it may count on an answer from the user.
    auto* dialog = new AddSimDialog(*_sims, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Its margin is written again in another currency.
    connect(_settings, &SettingsProvider::currencyChanged, dialog->fields(), &SimFields::recalculate);
    dialog->open();
}

void MobileLoadScreen::openAddPackage() {
    if (!_sims) {
        return;
    }
    auto* dialog = new AddPackageDialog(*_sims, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The currency connections have the dialog's own widgets as receivers, so Qt drops them when the
// dialog is deleted.
void MobileLoadScreen::openEditSim(const Sim& sim) {
    if (!_sims) {
        return;
    }
    auto* dialog = new EditServiceDialog(*_sims, sim, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Its margin is written again in another currency, and its packages, which write their prices as
    // they are painted, are painted again.
    connect(_settings, &SettingsProvider::currencyChanged, dialog->fields(), &SimFields::recalculate);
    // An item view paints on its viewport, so that is the widget to update. qOverload<> picks the
    // update() without arguments.
    connect(_settings, &SettingsProvider::currencyChanged, dialog->packageList()->viewport(),
            qOverload<>(&QWidget::update));
    dialog->open();
}

// Serves both adding and editing: the "Add Account" button passes nullopt, and the edit icon
// passes the account of its row.
void MobileLoadScreen::openAccountDialog(const std::optional<DigitalAccount>& account) {
    if (!_accounts) {
        return;
    }
    auto* dialog = new AddEditDigitalAccountDialog(*_accounts, account, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // However the dialog ends, the accounts are read again.
    connect(dialog, &QDialog::finished, this,
            [this] { DetachedTask::start(reloadAccounts(), QStringLiteral("Reload accounts")); });
    dialog->open();
}

// Needs no guard on the screen, because no member is touched after the wait.
QCoro::Task<void> MobileLoadScreen::reloadAccounts() {
    if (_accounts) {
        co_await _accounts->loadAccounts();
    }
}

void MobileLoadScreen::confirmDeleteSim(const Sim& sim) {
    // The sentence is translated with %1 still in it and the name filled in afterwards; with the
    // name already inside, the lookup key would differ for each SIM.
    auto* dialog = new MessageDialog(
        window(), Lang::translate(QStringLiteral("Delete SIM")),
        Lang::translate(QStringLiteral("Are you sure you want to delete '%1'?")).arg(sim.name), 440);
    dialog->setObjectName(QStringLiteral("deleteSimDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("deleteSimCancel"),
                      MessageDialog::Answer::reject, false);
    // Delete carries Answer::none and is connected by hand below, because the dialog stays up
    // while the deletion runs and is closed by deleteSim.
    QPushButton* remove =
        dialog->addButton(Lang::translate(QStringLiteral("Delete")), QStringLiteral("deleteSimConfirm"),
                          MessageDialog::Answer::none, false);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::danger().name()));
    const qint64 id = sim.id.value_or(0);
    // Guarded because the user can still cancel while the deletion runs, and the dialog then
    // deletes itself.
    QPointer<QWidget> confirmation = dialog;
    connect(remove, &QPushButton::clicked, this, [this, confirmation, remove, id] {
        // Blocks a second press that would start another deletion. It is not enabled again, since
        // the dialog is closed whether the deletion succeeds or fails.
        remove->setEnabled(false);
        DetachedTask::start(deleteSim(confirmation, id), QStringLiteral("Delete SIM"));
    });
    dialog->open();
}

// Deletes through the holder, then closes the confirmation and reports the result. The guarded
// pointer is taken by value so that the coroutine owns its copy during the wait. Cancelling
// meanwhile does not stop the deletion: the confirmation is then null, and the result is still
// reported.
QCoro::Task<void> MobileLoadScreen::deleteSim(QPointer<QWidget> confirmation, qint64 id) {
    if (!_sims) {
        co_return;
    }
    QPointer<MobileLoadScreen> self(this);
    QPointer<ServiceModuleProvider> sims = _sims;
    const bool deleted = co_await sims->deleteSim(id);
    // From here on members and this are used, so the coroutine ends if the screen has gone.
    if (!self) {
        co_return;
    }
    if (confirmation) {
        confirmation->close();
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("SIM deleted")));
        co_return;
    }
    // The holder may have gone during the wait as well. Its own message is preferred, and an empty
    // or absent one falls back to the general text.
    const QString reason = sims ? sims->errorMessage().value_or(QString()) : QString();
    AppNotifier::error(this,
                       reason.isEmpty() ? Lang::translate(QStringLiteral("Failed to delete SIM")) : reason);
}

// Follows the same course as confirmDeleteSim: Delete does not close the dialog itself but starts
// deleteAccount, which does.
void MobileLoadScreen::confirmDeleteAccount(const DigitalAccount& account) {
    auto* dialog = new MessageDialog(
        window(), Lang::translate(QStringLiteral("Delete Account")),
        Lang::translate(
            QStringLiteral("Are you sure you want to delete '%1'? This will not affect transaction "
                           "history but will remove the account from the list."))
            .arg(account.bankName),
        480);
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel =
        dialog->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("deleteAccountCancel"),
                          MessageDialog::Answer::reject, false);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::textMuted().name()));
    QPushButton* remove =
        dialog->addButton(Lang::translate(QStringLiteral("Delete")), QStringLiteral("deleteAccountConfirm"),
                          MessageDialog::Answer::none, false);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: #FFFFFF; background: %1; border: none; }")
                              .arg(AppTheme::danger().name()));
    const qint64 id = account.id.value_or(0);
    QPointer<QWidget> confirmation = dialog;
    connect(remove, &QPushButton::clicked, this, [this, confirmation, remove, id] {
        remove->setEnabled(false);
        DetachedTask::start(deleteAccount(confirmation, id), QStringLiteral("Delete account"));
    });
    dialog->open();
}

// Works like deleteSim, but a failure shows one fixed message, and a success is followed by a
// fresh read of the accounts.
QCoro::Task<void> MobileLoadScreen::deleteAccount(QPointer<QWidget> confirmation, qint64 id) {
    if (!_accounts) {
        co_return;
    }
    QPointer<MobileLoadScreen> self(this);
    QPointer<DigitalBankingProvider> accounts = _accounts;
    const bool deleted = co_await accounts->deleteAccount(id);
    if (!self) {
        co_return;
    }
    if (confirmation) {
        confirmation->close();
    }
    if (!deleted) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Failed to delete account")));
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Account deleted")));
    // Checked again because the holder was last known to exist before the wait. Nothing of the
    // screen is used after this second wait.
    if (accounts) {
        co_await accounts->loadAccounts();
    }
}
