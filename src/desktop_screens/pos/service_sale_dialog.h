#pragma once

#include "core/shell/service_mode.h"
#include "core/shell/shortcut_context_manager.h"
#include "core/widgets/overlay_dialog.h"
#include "models/digital_account.h"
#include "models/sim.h"
#include "models/sim_package.h"
#include "providers/pos_provider.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// "Add Service / Transfer": one service line for the till's cart. The cashier picks a kind (Easy Load
// from one of the shop's SIMs, optionally as a package; a Digital Transfer through one of its
// accounts; or a plain charged service) and fills its form; "Add to Cart" (or Enter, which the dialog
// holds while it is open and hands back when it closes) checks the form and hands the finished line
// to the opener's action, then closes; an action that raises AppError (the till refuses an amount)
// is a refusal too. A refusal is an error toast and keeps everything typed. It opens inside its
// parent's window: what is typed right after Ctrl+1 to Ctrl+8 reaches it, and the keys typed right
// after it closes reach the till. A click beside it closes it, adding nothing.
class ServiceSaleDialog : public OverlayDialog {
    Q_OBJECT
public:
    using AddAction = std::function<void(const PosProvider::ServiceLine&)>;

    // What the dialog offers, fixed while it is open.
    struct Offer {
        QList<Sim> sims;
        QHash<qint64, QList<SimPackage>> packagesBySim;
        QList<DigitalAccount> accounts;
        std::optional<qint64> initialSimId;
        std::optional<qint64> initialAccountId;
        std::optional<QString> initialDigitalTxType;
        std::optional<ServiceMode> mode;
    };

    static constexpr const char* easyLoad = "Easy Load";
    static constexpr const char* digitalTransfer = "Digital Transfer";
    static constexpr const char* cashIn = "Cash In";
    static constexpr const char* cashOut = "Cash Out";
    static constexpr const char* viaCash = "Cash";
    static constexpr const char* viaAccount = "Account";
    static constexpr const char* noAccountsText =
        "No digital accounts yet. Add them under Mobile Load > Digital Accounts (turn Mobile Load on in Settings).";

    ServiceSaleDialog(Offer offer, AddAction onAdd, QWidget* parent = nullptr);
    ~ServiceSaleDialog() override;

    // 600 wide and 720 high (scaled), the form scrolling below the header: the size it opens with,
    // inside the window as on its own.
    QSize sizeHint() const override;

    // The six kinds, in chip order.
    static const QStringList& kinds();

    // Chooses a kind as a tap on its chip does: the chosen SIM, package and account are dropped, the
    // amount, fee and phone emptied, the title set to the kind (and the description of a plain
    // service to its usual text).
    void selectService(const QString& kind);
    // Checks the form; on success hands the line over and closes.
    void addService();

    const QString& selectedService() const { return _selectedService; }
    const std::optional<Sim>& selectedSim() const { return _selectedSim; }
    const std::optional<SimPackage>& selectedPackage() const { return _selectedPackage; }
    const std::optional<DigitalAccount>& selectedAccount() const { return _selectedAccount; }
    const QString& transactionType() const { return _transactionType; }
    const QString& feePaymentMethod() const { return _feePaymentMethod; }

    QPushButton* chip(const QString& kind) const;
    QComboBox* simBox() const { return _simBox; }
    QComboBox* packageBox() const { return _packageBox; }
    QComboBox* accountBox() const { return _accountBox; }
    // Shown instead of the account list while the shop has no digital account: where they are made.
    QLabel* noAccountsNote() const { return _noAccountsNote; }
    QPushButton* cashInButton() const { return _cashIn; }
    QPushButton* cashOutButton() const { return _cashOut; }
    QPushButton* feeByCashButton() const { return _feeByCash; }
    QPushButton* feeByAccountButton() const { return _feeByAccount; }
    QLineEdit* titleField() const { return _title; }
    QLineEdit* descriptionField() const { return _description; }
    QLineEdit* amountField() const { return _amount; }
    QLineEdit* feeField() const { return _fee; }
    QLineEdit* phoneField() const { return _phone; }
    QLabel* transferNote() const { return _transferNote; }
    QPushButton* addButton() const { return _add; }
    QPushButton* cancelButton() const { return _cancel; }

    // The amount as the form and the transfer summary write it: "1000.0", "1500.5", "20.25".
    static QString summaryAmount(Money amount);

    // The currency before the amount and fee fields, and the packages' prices, written again in the
    // saved currency (the till tells it when that changes); what was typed and chosen stays.
    void showAmountsAgain();

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _buildHeader();
    QWidget* _buildEasyLoadForm();
    QWidget* _buildTransferForm();
    QWidget* _buildPlainForm();
    QWidget* _buildNoKindHint();
    void _applyPreset();
    void _chooseSim(int index);
    void _choosePackage(int index);
    void _chooseAccount(int index);
    void _fillPackages();
    void _refresh();
    // Says why the line is not added; the focus goes to the field to mend, if one is given.
    void _refuse(const char* message, QLineEdit* mend = nullptr);
    void _releaseEnter();

    Offer _offer;
    AddAction _onAdd;
    ShortcutContextManager::Saved _previousEnter;
    bool _holdsEnter = false;

    QString _selectedService;
    std::optional<Sim> _selectedSim;
    std::optional<SimPackage> _selectedPackage;
    std::optional<DigitalAccount> _selectedAccount;
    QString _transactionType = QString::fromLatin1(cashOut);
    QString _feePaymentMethod = QString::fromLatin1(viaCash);

    QHash<QString, QPushButton*> _chips;
    QStackedWidget* _forms = nullptr;
    QWidget* _noKindPage = nullptr;
    QWidget* _easyLoadPage = nullptr;
    QWidget* _transferPage = nullptr;
    QWidget* _plainPage = nullptr;
    // The one amount field moves to the form of the chosen kind.
    QWidget* _amountBox = nullptr;
    QLabel* _amountLabel = nullptr;
    // The currency written before the amount and before the fee.
    QLabel* _amountCurrency = nullptr;
    QLabel* _feeCurrency = nullptr;
    QVBoxLayout* _easyLoadAmountSlot = nullptr;
    QVBoxLayout* _transferAmountSlot = nullptr;
    QVBoxLayout* _plainAmountSlot = nullptr;

    QComboBox* _simBox = nullptr;
    QComboBox* _packageBox = nullptr;
    QComboBox* _accountBox = nullptr;
    QLabel* _noAccountsNote = nullptr;
    QPushButton* _cashIn = nullptr;
    QPushButton* _cashOut = nullptr;
    QPushButton* _feeByCash = nullptr;
    QPushButton* _feeByAccount = nullptr;
    QLineEdit* _title = nullptr;
    QLineEdit* _description = nullptr;
    QLineEdit* _amount = nullptr;
    QLineEdit* _fee = nullptr;
    QLineEdit* _phone = nullptr;
    QLabel* _transferNote = nullptr;
    QPushButton* _add = nullptr;
    QPushButton* _cancel = nullptr;
};
