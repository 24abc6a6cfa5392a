#include "desktop_screens/dashboard_screen/suppliers/suppliers_screen.h"

#include "core/app_error.h"
#include "core/csv_import_service.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_details_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/app_providers.h"
#include "providers/supplier_provider.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString suppliersModule = QStringLiteral("suppliers");
const QStringList supplierStatusEntries{QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive")};

SuppliersScreen::LedgerOpener& ledgerOpener() {
    static SuppliersScreen::LedgerOpener opener;
    return opener;
}

QWidget* supplierEmptyState() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noSuppliers"));
    auto* column = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("people"), AppTheme::textMuted(), DesignScale::instance().r(56)));
    auto* text = new QLabel(Lang::translate(QStringLiteral("No suppliers found")), empty);
    text->setAlignment(Qt::AlignCenter);
    text->setProperty("role", "muted");
    column->addStretch();
    column->addWidget(icon);
    column->addWidget(text);
    column->addStretch();
    return empty;
}

QString supplierImportText(const CsvImportResult& summary) {
    QStringList lines{Lang::translate(QStringLiteral("Successfully Imported:")) + QLatin1Char(' ') +
                          QString::number(summary.success),
                      Lang::translate(QStringLiteral("Failed:")) + QLatin1Char(' ') + QString::number(summary.failed),
                      Lang::translate(QStringLiteral("Total")) + QStringLiteral(": ") + QString::number(summary.total)};
    if (!summary.errors.isEmpty()) {
        lines << QString();
        lines << summary.errors.mid(0, 5);
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

void SuppliersScreen::setLedgerOpener(LedgerOpener opener) {
    ledgerOpener() = std::move(opener);
}

SuppliersScreen::SuppliersScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SuppliersScreen"));
    if (AppProviders* providers = AppProviders::current()) {
        _suppliers = &providers->supplier();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new ManagementPage(QStringLiteral("Suppliers"), Lang::translate(QStringLiteral("Suppliers")),
                               Lang::translate(QStringLiteral("Dashboard > Suppliers")), this);
    layout->addWidget(_page);

    // The rights behind the buttons and the icons are read when the page is built.
    const bool mayAdd = may(QStringLiteral("add"));
    const bool mayEdit = may(QStringLiteral("edit"));
    const bool mayDelete = may(QStringLiteral("delete"));
    _import = new QPushButton(Lang::translate(QStringLiteral("Import CSV")));
    _import->setObjectName(QStringLiteral("importSuppliersButton"));
    _import->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    _add = new QPushButton(Lang::translate(QStringLiteral("Add Supplier")));
    _add->setObjectName(QStringLiteral("addSupplierButton"));
    _add->setProperty("variant", "primary");
    _add->setIcon(AppIcons::icon(QStringLiteral("add_circle"), Qt::white));
    _sync = new QPushButton(Lang::translate(QStringLiteral("Sync")));
    _sync->setObjectName(QStringLiteral("syncSuppliersButton"));
    _sync->setIcon(AppIcons::icon(QStringLiteral("sync"), AppTheme::primary()));
    for (QPushButton* button : {_import, _add, _sync}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    _page->addHeadingAction(_import);
    _page->addHeadingAction(_add);
    _page->addHeadingAction(_sync);
    _import->setVisible(mayAdd);
    _add->setVisible(mayAdd);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("supplierCard"));
    card->setProperty("role", "card");
    auto* cardColumn = new QVBoxLayout(card);
    auto* filters = new QHBoxLayout;
    _search = new SearchField(Lang::translate(QStringLiteral("Search")));
    _search->setObjectName(QStringLiteral("supplierSearch"));
    _search->setClearButtonEnabled(true);
    _status = new QComboBox;
    _status->setObjectName(QStringLiteral("supplierStatusFilter"));
    _status->addItems(supplierStatusEntries);
    filters->addWidget(_search);
    filters->addStretch();
    filters->addWidget(_status);
    cardColumn->addLayout(filters);

    _area = new QStackedWidget;
    _area->setObjectName(QStringLiteral("supplierArea"));
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("suppliersLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 36, loading), 0, Qt::AlignCenter);
    _model = new SupplierTableModel(_suppliers, this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("supplierTable"));
    _table->setModel(_model);
    QStringList actionIcons{QStringLiteral("eye"), QStringLiteral("ledger")};
    if (mayEdit) {
        actionIcons << QStringLiteral("edit");
    }
    if (mayDelete) {
        actionIcons << QStringLiteral("delete");
    }
    _model->setActions(actionIcons);
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                if (!_suppliers || row < 0 || row >= _suppliers->filteredSuppliers().size()) {
                    return;
                }
                const Supplier supplier = _suppliers->filteredSuppliers().at(row);
                if (action == QLatin1String("eye")) {
                    showSupplierDetails(supplier);
                } else if (action == QLatin1String("ledger")) {
                    openLedger(supplier);
                } else if (action == QLatin1String("edit")) {
                    showEditSupplierDialog(supplier);
                } else if (action == QLatin1String("delete") && supplier.id) {
                    deleteSupplier(*supplier.id);
                }
            });
    _area->addWidget(loading);
    _area->addWidget(supplierEmptyState());
    _area->addWidget(_table);
    cardColumn->addWidget(_area, 1);
    _footer = new ListFooter(QStringLiteral("Total Suppliers: "));
    _footer->setObjectName(QStringLiteral("supplierFooter"));
    cardColumn->addWidget(_footer);
    _page->body()->addWidget(card, 1);

    DesignScale::bind(this, [this, cardColumn](const DesignScale& scale) {
        _page->body()->setSpacing(scale.h(20));
        cardColumn->setContentsMargins(scale.w(20), scale.h(18), scale.w(20), scale.h(14));
        cardColumn->setSpacing(scale.h(14));
        _search->setFixedWidth(scale.w(300));
        _status->setMinimumWidth(scale.w(160));
        _area->setMinimumHeight(scale.h(560));
        _table->verticalHeader()->setDefaultSectionSize(scale.h(56));
        for (QPushButton* button : {_import, _add, _sync}) {
            button->setIconSize(QSize(scale.r(18), scale.r(18)));
        }
    });
    // Relative widths of the text columns; the check mark and the actions keep their width.
    table->setColumns({{0, 48},
                       {1.2, 0},
                       {2.5, 0},
                       {2.5, 0},
                       {1.8, 0},
                       {1.2, 0},
                       {1.4, 0},
                       {0, ListCellDelegate::actionsWidth(4) + 8}});

    if (_suppliers) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_search);
        _search->setText(_suppliers->searchQuery());
        connect(_suppliers, &SupplierProvider::changed, this, &SuppliersScreen::refresh);
    }
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_suppliers) {
            _suppliers->setSearchQuery(text);
        }
    });
    connect(_status, &QComboBox::activated, this, [this](int index) {
        if (_suppliers) {
            _suppliers->setSelectedStatus(supplierStatusEntries.value(index));
        }
    });
    connect(_add, &QPushButton::clicked, this, &SuppliersScreen::showAddSupplierDialog);
    connect(_import, &QPushButton::clicked, this, [this] { importSuppliersCsv(); });
    connect(_sync, &QPushButton::clicked, this, [this] { syncNow(); });
    refresh();
}

bool SuppliersScreen::may(const QString& action) {
    AppProviders* providers = AppProviders::current();
    return providers != nullptr && providers->user().hasPermission(suppliersModule, action);
}

void SuppliersScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { openRegister(); });
}

QCoro::Task<void> SuppliersScreen::openRegister() {
    if (!_suppliers) {
        co_return;
    }
    QPointer<SuppliersScreen> self(this);
    QPointer<SupplierProvider> suppliers(_suppliers);
    try {
        suppliers->init();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Suppliers: " + AppError::messageOf(error);
    }
    co_await suppliers->loadSuppliers();
    if (!self || !suppliers) {
        co_return;
    }
    try {
        co_await suppliers->syncUnsyncedSuppliers();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Suppliers: " + AppError::messageOf(error);
    }
    if (self && suppliers) {
        co_await suppliers->loadSuppliers();
    }
}

void SuppliersScreen::refresh() {
    if (!_suppliers) {
        _area->setCurrentIndex(1);
        return;
    }
    _footer->setCount(_suppliers->suppliers().size());
    const int statusPosition = static_cast<int>(supplierStatusEntries.indexOf(_suppliers->selectedStatus()));
    _status->setCurrentIndex(statusPosition);
    if (statusPosition < 0) {
        _status->setPlaceholderText(_suppliers->selectedStatus());
    }
    if (_suppliers->isLoading()) {
        _area->setCurrentIndex(0);
    } else {
        _area->setCurrentIndex(_suppliers->filteredSuppliers().isEmpty() ? 1 : 2);
    }
}

void SuppliersScreen::showAddSupplierDialog() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add suppliers.")));
        return;
    }
    // The holder reloads its list after a save; the dialog's callback has nothing more to do.
    auto* dialog = new AddSupplierDialog([](const Supplier&) {}, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SuppliersScreen::showEditSupplierDialog(const Supplier& supplier) {
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to edit suppliers.")));
        return;
    }
    auto* dialog = new EditSupplierDialog(supplier, [](const Supplier&) {}, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SuppliersScreen::showSupplierDetails(const Supplier& supplier) {
    auto* dialog = new SupplierDetailsDialog(supplier, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SuppliersScreen::openLedger(const Supplier& supplier) {
    if (ledgerOpener()) {
        ledgerOpener()(this, supplier);
        return;
    }
    AppNotifier::info(this, Lang::translate(QStringLiteral("The supplier ledger is not available yet.")));
}

void SuppliersScreen::deleteSupplier(qint64 id) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to delete suppliers.")));
        return;
    }
    auto* message = new MessageDialog(window(), Lang::translate(QStringLiteral("Delete Supplier")),
                                      Lang::translate(QStringLiteral("Are you sure you want to delete this supplier?")),
                                      440);
    message->setObjectName(QStringLiteral("deleteSupplierDialog"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("deleteSupplierCancel"),
                       MessageDialog::Answer::reject, false);
    QPushButton* confirm = message->addButton(Lang::translate(QStringLiteral("Delete")),
                                              QStringLiteral("deleteSupplierConfirm"), MessageDialog::Answer::accept,
                                              false);
    confirm->setStyleSheet(QStringLiteral("background: #EF4444; color: #FFFFFF; font-weight: 700; border: none;"));
    QPointer<SuppliersScreen> self(this);
    connect(message, &QDialog::accepted, this, [self, id] {
        if (self) {
            self->deleteConfirmed(id);
        }
    });
    message->open();
}

QCoro::Task<void> SuppliersScreen::deleteConfirmed(qint64 id) {
    if (!_suppliers) {
        co_return;
    }
    QPointer<SuppliersScreen> self(this);
    QPointer<SupplierProvider> suppliers(_suppliers);
    const bool deleted = co_await suppliers->deleteSupplier(id);
    if (!self || !suppliers) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Supplier deleted successfully")));
    } else {
        AppNotifier::error(this, suppliers->errorMessage().value_or(QStringLiteral("Failed to delete supplier")));
    }
}

QCoro::Task<void> SuppliersScreen::syncNow() {
    SupplierProvider* rows = _suppliers;
    return ListScreenActions::syncAndReload(
        this, rows, [rows] { return rows->syncUnsyncedSuppliers(); },
        [rows] { return rows->loadSuppliers(); });
}

QCoro::Task<void> SuppliersScreen::importSuppliersCsv() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add suppliers.")));
        co_return;
    }
    SupplierProvider* rows = _suppliers;
    co_await ListScreenActions::importAndReload(
        this, rows, [] { return CsvImportService::instance().importSuppliersFromCsv(); },
        [rows] { return rows->loadSuppliers(); }, &supplierImportText, QStringLiteral("supplierImportResult"),
        QStringLiteral("supplierImportOk"));
}
