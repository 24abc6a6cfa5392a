/*
 * Gathers what a payment receipt prints into one struct, copying values without reading the
 * database.
 */
#include "models/supplier_payment_receipt.h"

SupplierPaymentReceipt SupplierPaymentReceipt::of(const std::optional<SupplierBalance>& balance,
                                                  const SupplierPayment& payment,
                                                  const std::optional<Settings>& settings,
                                                  const QString& supplierName) {
    SupplierPaymentReceipt receipt;
    if (settings) {
        // The company name stays optional, so that absent and empty remain distinct; address and
        // phone fold both into empty text.
        receipt.shopName = settings->companyName;
        receipt.shopAddress = settings->address.value_or(QString());
        receipt.shopPhone = settings->phone.value_or(QString());
    }
    receipt.supplierName = supplierName;
    receipt.paymentDate = payment.paymentDate.date();
    receipt.method = payment.method;
    receipt.amount = payment.amount;
    receipt.reference = payment.reference;
    receipt.purchaseId = payment.purchaseId;
    receipt.note = payment.note;
    if (balance) {
        // The balance must already include this payment: purchases of 1000, 400 paid including it
        // and no credit give 600.
        receipt.balanceAfter = balance->netAmount();
    }
    return receipt;
}
