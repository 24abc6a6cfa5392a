#include "desktop_screens/dashboard_screen/purchase/purchase_list_screen.h"

#include "core/app_error.h"
#include "core/csv_import_service.h"
#include "core/localization/app_language.h"
#include "core/network_helper.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/purchase/add_purchase_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_details_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/app_providers.h"
#include "providers/purchase_provider.h"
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
const QString purchasesModule = QStringLiteral("purchases");
const QStringList paymentFilterEntries{QStringLiteral("All"), QStringLiteral("Paid"), QStringLiteral("Unpaid"),
                                       QStringLiteral("Overdue")};

QWidget* purchaseEmptyState() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noPurchases"));
    auto* column = new QVBoxLayout(empty);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("cart"), AppTheme::textMuted(), DesignScale::instance().r(56)));
    auto* text = new QLabel(Lang::translate(QStringLiteral("No purchases found")), empty);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* line = new QLabel(Lang::translate(QStringLiteral("Add a new purchase to get started")), empty);
    line->setAlignment(Qt::AlignCenter);
    line->setProperty("role", "muted");
    column->addStretch();
    column->addWidget(icon);
    column->addWidget(text);
    column->addWidget(line);
    column->addStretch();
    return empty;
}

QString purchaseImportText(const CsvImportResult& summary) {
    QString text = Lang::translate(QStringLiteral("Successfully Imported:")) + QLatin1Char(' ') +
                   QString::number(summary.success) + QLatin1Char(' ') + Lang::translate(QStringLiteral("purchase")) +
                   QStringLiteral(" • ") + QString::number(summary.lines) + QLatin1Char(' ') +
                   Lang::translate(QStringLiteral("Items"));
    if (!summary.errors.isEmpty()) {
        text += QStringLiteral("\n\n") + summary.errors.mid(0, 5).join(QLatin1Char('\n'));
    }
    return text;
}
} // namespace

PurchaseListScreen::PurchaseListScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PurchaseListScreen"));
    if (AppProviders* providers = AppProviders::current()) {
        _purchases = &providers->purchase();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new ManagementPage(QStringLiteral("Purchases"), Lang::translate(QStringLiteral("Purchase")),
                               Lang::translate(QStringLiteral("Manage your purchases")), this);
    layout->addWidget(_page);

    // The rights behind the buttons and the icons are read when the page is built.
    const bool mayAdd = may(QStringLiteral("add"));
    const bool mayEdit = may(QStringLiteral("edit"));
    const bool mayDelete = may(QStringLiteral("delete"));
    _import = new QPushButton(Lang::translate(QStringLiteral("Import CSV")));
    _import->setObjectName(QStringLiteral("importPurchasesButton"));
    _import->setIcon(AppIcons::icon(QStringLiteral("upload"), AppTheme::primary()));
    _add = new QPushButton(Lang::translate(QStringLiteral("Add Purchase")));
    _add->setObjectName(QStringLiteral("addPurchaseButton"));
    _add->setProperty("variant", "primary");
    _add->setIcon(AppIcons::icon(QStringLiteral("add_circle"), Qt::white));
    _sync = new QPushButton(Lang::translate(QStringLiteral("Sync")));
    _sync->setObjectName(QStringLiteral("syncPurchasesButton"));
    _sync->setProperty("variant", "primary");
    _sync->setIcon(AppIcons::icon(QStringLiteral("sync"), Qt::white));
    for (QPushButton* button : {_import, _add, _sync}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    _page->addHeadingAction(_import);
    _page->addHeadingAction(_add);
    _page->addHeadingAction(_sync);
    _import->setVisible(mayAdd);
    _add->setVisible(mayAdd);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("purchaseCard"));
    card->setProperty("role", "card");
    auto* cardColumn = new QVBoxLayout(card);
    auto* filters = new QHBoxLayout;
    _search = new SearchField(Lang::translate(QStringLiteral("Search purchases...")));
    _search->setObjectName(QStringLiteral("purchaseSearch"));
    _search->setClearButtonEnabled(true);
    _filter = new QComboBox;
    _filter->setObjectName(QStringLiteral("paymentStatusFilter"));
    _filter->addItems(paymentFilterEntries);
    filters->addWidget(_search);
    filters->addStretch();
    filters->addWidget(_filter);
    cardColumn->addLayout(filters);

    _area = new QStackedWidget;
    _area->setObjectName(QStringLiteral("purchaseArea"));
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("purchasesLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 36, loading), 0, Qt::AlignCenter);
    _model = new PurchaseTableModel(_purchases, this);
    auto* table = new ListTableView;
    _table = table;
    _table->setObjectName(QStringLiteral("purchaseTable"));
    _table->setModel(_model);
    QStringList actionIcons{QStringLiteral("eye")};
    if (mayEdit) {
        actionIcons << QStringLiteral("edit");
    }
    if (mayDelete) {
        actionIcons << QStringLiteral("delete");
    }
    if (!mayEdit && !mayDelete) {
        actionIcons << QStringLiteral("—");
    }
    _model->setActions(actionIcons);
    _table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #E0F7FA; color: %1; }").arg(AppTheme::text().name()));
    _table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    connect(table->cellDelegate(), &ListCellDelegate::actionTriggered, this,
            [this](int row, const QString& action) {
                if (!_purchases || row < 0 || row >= _purchases->filteredCount()) {
                    return;
                }
                const Purchase purchase = _purchases->filteredAt(row);
                if (action == QLatin1String("eye")) {
                    showPurchaseDetails(purchase);
                } else if (action == QLatin1String("edit")) {
                    editPurchase(purchase);
                } else if (action == QLatin1String("delete") && purchase.id) {
                    deletePurchase(*purchase.id);
                }
            });
    // Relative widths of the text columns; the check mark and the actions keep their width.
    table->setColumns({{0, 48},
                       {1.7, 0},
                       {1.3, 0},
                       {1.3, 0},
                       {1.15, 0},
                       {1.15, 0},
                       {1.15, 0},
                       {1.4, 0},
                       {1.4, 0},
                       {0, ListCellDelegate::actionsWidth(3) + 8}});
    _area->addWidget(loading);
    _area->addWidget(purchaseEmptyState());
    _area->addWidget(_table);
    cardColumn->addWidget(_area, 1);
    _footer = new ListFooter(QStringLiteral("Total Purchases: "));
    _footer->setObjectName(QStringLiteral("purchaseFooter"));
    cardColumn->addWidget(_footer);
    _page->body()->addWidget(card, 1);

    DesignScale::bind(this, [this, cardColumn](const DesignScale& scale) {
        _page->body()->setSpacing(scale.h(20));
        cardColumn->setContentsMargins(scale.w(20), scale.h(18), scale.w(20), scale.h(14));
        cardColumn->setSpacing(scale.h(14));
        _search->setFixedWidth(scale.w(300));
        _filter->setMinimumWidth(scale.w(160));
        _area->setMinimumHeight(scale.h(560));
        _table->verticalHeader()->setDefaultSectionSize(scale.h(56));
        for (QPushButton* button : {_import, _add, _sync}) {
            button->setIconSize(QSize(scale.r(18), scale.r(18)));
        }
    });

    if (_purchases) {
        // The field shows the search the holder kept, so the list and the field agree.
        const QSignalBlocker quiet(_search);
        _search->setText(_purchases->searchQuery());
        connect(_purchases, &PurchaseProvider::changed, this, &PurchaseListScreen::refresh);
    }
    connect(_search, &SearchField::searchRequested, this, [this](const QString& text) {
        if (_purchases) {
            _purchases->setSearchQuery(text);
        }
    });
    connect(_filter, &QComboBox::activated, this, [this](int index) {
        if (_purchases) {
            _purchases->setPaymentStatusFilter(paymentFilterEntries.value(index));
        }
    });
    connect(_add, &QPushButton::clicked, this, &PurchaseListScreen::addPurchase);
    connect(_import, &QPushButton::clicked, this, [this] { importPurchasesCsv(); });
    connect(_sync, &QPushButton::clicked, this, [this] { syncNow(); });
    refresh();
}

bool PurchaseListScreen::may(const QString& action) {
    AppProviders* providers = AppProviders::current();
    return providers != nullptr && providers->user().hasPermission(purchasesModule, action);
}

void PurchaseListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { openList(); });
}

QCoro::Task<void> PurchaseListScreen::openList() {
    if (!_purchases) {
        co_return;
    }
    QPointer<PurchaseListScreen> self(this);
    QPointer<PurchaseProvider> purchases(_purchases);
    try {
        purchases->init();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Purchases: " + AppError::messageOf(error);
    }
    co_await purchases->loadPurchases();
    if (!self || !purchases || !NetworkHelper::isConnected()) {
        co_return;
    }
    try {
        co_await purchases->syncUnsyncedPurchases();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ Purchases: " + AppError::messageOf(error);
    }
    if (self && purchases) {
        co_await purchases->loadPurchases();
    }
}

void PurchaseListScreen::refresh() {
    if (!_purchases) {
        _area->setCurrentIndex(1);
        return;
    }
    _footer->setCount(_purchases->purchases().size());
    const int filterPosition = static_cast<int>(paymentFilterEntries.indexOf(_purchases->paymentStatusFilter()));
    _filter->setCurrentIndex(filterPosition);
    if (filterPosition < 0) {
        _filter->setPlaceholderText(_purchases->paymentStatusFilter());
    }
    if (_purchases->isLoading()) {
        _area->setCurrentIndex(0);
    } else {
        _area->setCurrentIndex(_purchases->filteredCount() == 0 ? 1 : 2);
    }
}

void PurchaseListScreen::addPurchase() {
    // The right may have been withdrawn since the page was built.
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add purchases.")));
        return;
    }
    QPointer<PurchaseProvider> purchases(_purchases);
    auto* dialog = new AddPurchaseDialog(
        [purchases](qint64 id) {
            if (purchases) {
                purchases->refreshPurchase(id);
            }
        },
        std::nullopt, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseListScreen::editPurchase(const Purchase& purchase) {
    if (!may(QStringLiteral("edit"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to edit purchases.")));
        return;
    }
    QPointer<PurchaseProvider> purchases(_purchases);
    auto* dialog = new AddPurchaseDialog(
        [purchases](qint64 id) {
            if (purchases) {
                purchases->refreshPurchase(id);
            }
        },
        purchase, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseListScreen::showPurchaseDetails(const Purchase& purchase) {
    auto* dialog = new PurchaseDetailsDialog(purchase, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PurchaseListScreen::deletePurchase(qint64 id) {
    if (!may(QStringLiteral("delete"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to delete purchases.")));
        return;
    }
    auto* message = new MessageDialog(window(), Lang::translate(QStringLiteral("Delete Purchase")),
                                      Lang::translate(QStringLiteral("Are you sure you want to delete this purchase?")),
                                      440);
    message->setObjectName(QStringLiteral("deletePurchaseDialog"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("deletePurchaseCancel"),
                       MessageDialog::Answer::reject, false);
    QPushButton* confirm = message->addButton(Lang::translate(QStringLiteral("Delete")),
                                              QStringLiteral("deletePurchaseConfirm"), MessageDialog::Answer::accept,
                                              false);
    confirm->setStyleSheet(QStringLiteral("background: #EF4444; color: #FFFFFF; font-weight: 700; border: none;"));
    QPointer<PurchaseListScreen> self(this);
    connect(message, &QDialog::accepted, this, [self, id] {
        if (self) {
            self->deleteConfirmed(id);
        }
    });
    message->open();
}

QCoro::Task<void> PurchaseListScreen::deleteConfirmed(qint64 id) {
    if (!_purchases) {
        co_return;
    }
    QPointer<PurchaseListScreen> self(this);
    QPointer<PurchaseProvider> purchases(_purchases);
    const bool deleted = co_await purchases->deletePurchase(id);
    if (!self || !purchases) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Purchase deleted successfully")));
    } else {
        AppNotifier::error(this, purchases->errorMessage().value_or(Lang::translate(QStringLiteral("Delete failed"))));
    }
}

QCoro::Task<void> PurchaseListScreen::syncNow() {
    PurchaseProvider* rows = _purchases;
    return ListScreenActions::syncAndReload(
        this, rows, [rows] { return rows->syncUnsyncedPurchases(); },
        [rows] { return rows->loadPurchases(); });
}

QCoro::Task<void> PurchaseListScreen::importPurchasesCsv() {
    if (!may(QStringLiteral("add"))) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to add purchases.")));
        co_return;
    }
    PurchaseProvider* rows = _purchases;
    co_await ListScreenActions::importAndReload(
        this, rows, [] { return CsvImportService::instance().importPurchasesFromCsv(); },
        [rows] { return rows->loadPurchases(); }, &purchaseImportText, QStringLiteral("purchaseImportResult"),
        QStringLiteral("purchaseImportOk"));
}
