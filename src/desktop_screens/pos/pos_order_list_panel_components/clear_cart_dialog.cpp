/*
 * Builds the question on a MessageDialog, opens it and returns it while it is still open, so the
 * outcome reaches the caller only through the callback.
 */
#include "desktop_screens/pos/pos_order_list_panel_components/clear_cart_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/message_dialog.h"

#include <QPushButton>

MessageDialog* ClearCartDialog::ask(QWidget* parent, std::function<void()> clear) {
    auto* dialog =
        new MessageDialog(parent, Lang::translate(QStringLiteral("Clear Cart")),
                          Lang::translate(QStringLiteral("Are you sure you want to clear the cart?")), 420);
    dialog->setObjectName(QStringLiteral("clearCartDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("cancelClearCart"),
                      MessageDialog::Answer::reject, false);
    // Closing is left to the click handler below: it runs the action first and accepts the dialog
    // afterwards. An empty function is skipped, and the dialog still closes.
    QPushButton* confirm =
        dialog->addButton(Lang::translate(QStringLiteral("Clear")), QStringLiteral("confirmClearCart"),
                          MessageDialog::Answer::none, false);
    confirm->setProperty("variant", "destructive");
    confirm->setStyleSheet(QStringLiteral("font-weight: 700;"));
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, clear = std::move(clear)] {
        if (clear) {
            clear();
        }
        dialog->accept();
    });
    dialog->open();
    // WA_DeleteOnClose ends the dialog's life, so the caller must not keep this pointer past its
    // closing.
    return dialog;
}
