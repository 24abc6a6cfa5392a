/*
 * Serves a list of digital accounts to a table view, one row per account, and tells the view what
 * kind of cell each column holds. Rows come in through setAccounts, which keeps its own list; data
 * and headerData then answer the view from that list. Besides the display text, data fills the
 * roles of FinanceTableDelegate: row id, sync state, icon and cell kind.
 */
#include "desktop_screens/dashboard_screen/mobile_load/account_table_model.h"

#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"

void AccountTableModel::setAccounts(const QList<DigitalAccount>& accounts) {
    // Ids are compared position by position: 3, 5 against 3, 5 is a patch, while 3, 5 against 5, 3
    // or against 3 alone is a reset.
    bool sameRows = accounts.size() == _accounts.size();
    for (qsizetype row = 0; sameRows && row < accounts.size(); ++row) {
        sameRows = accounts.at(row).id == _accounts.at(row).id;
    }
    if (!sameRows) {
        // A reset makes attached views drop their selection, so it is kept for lists whose rows
        // really differ.
        beginResetModel();
        _accounts = accounts;
        endResetModel();
        return;
    }
    _accounts = accounts;
    // With no rows the last index would be row -1, which is not a valid corner for the signal.
    if (!_accounts.isEmpty()) {
        emit dataChanged(index(0, 0), index(int(_accounts.size()) - 1, columnCount_ - 1));
    }
}

int AccountTableModel::rowOf(qint64 accountId) const {
    for (int row = 0; row < _accounts.size(); ++row) {
        // The id is optional, and an empty one equals no number, so an account without an id is
        // not found here.
        if (_accounts.at(row).id == accountId) {
            return row;
        }
    }
    return -1;
}

int AccountTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell is asked for its children; a flat table has to answer 0.
    return parent.isValid() ? 0 : int(_accounts.size());
}

int AccountTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant AccountTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The order must follow the Column enum, because the section number picks the title.
    static const QStringList titles{QStringLiteral("Bank/Service"),   QStringLiteral("Account Title"),
                                    QStringLiteral("Account Number"), QStringLiteral("Current Balance"),
                                    QStringLiteral("Sync"),           QStringLiteral("Action")};
    return section >= 0 && section < titles.size() ? Lang::translate(titles.at(section)) : QVariant();
}

QVariant AccountTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _accounts.size()) {
        return {};
    }
    using Kind = FinanceTableDelegate::Kind;
    const DigitalAccount& account = _accounts.at(index.row());
    const int column = index.column();
    switch (role) {
    case FinanceTableDelegate::RowIdRole:
        // An account without an id reports 0, so readers of this role must take 0 as no stored
        // row.
        return QVariant::fromValue<qlonglong>(account.id.value_or(0));
    case FinanceTableDelegate::SyncedRole:
        return account.isSynced;
    case FinanceTableDelegate::IconRole:
        return column == bank ? QVariant(QStringLiteral("bank")) : QVariant();
    case FinanceTableDelegate::KindRole:
        switch (column) {
        case bank:
            return int(Kind::name);
        case balance:
            return int(Kind::balance);
        case sync:
            return int(Kind::sync);
        case action:
            return int(Kind::actions);
        default:
            return int(Kind::plain);
        }
    case Qt::DisplayRole:
        switch (column) {
        case bank:
            return account.bankName;
        case title:
            return account.accountTitle;
        case number:
            return account.accountNumber;
        case balance:
            return MoneyText::shown(account.balance, 0);
        case sync:
            return Lang::translate(account.isSynced == 1 ? QStringLiteral("Synced")
                                                         : QStringLiteral("Pending"));
        default:
            return {};
        }
    default:
        return {};
    }
}
