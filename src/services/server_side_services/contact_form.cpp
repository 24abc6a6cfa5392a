/*
 * Builds the multipart body of a contact by adding its properties one after another as text.
 * addField is called for every property on every call, so an empty value is handed over like a
 * filled one.
 */
#include "services/server_side_services/contact_form.h"

MultipartForm ContactForm::of(const Contact& contact) {
    MultipartForm form;
    form.addField(QStringLiteral("firstName"), contact.firstName);
    form.addField(QStringLiteral("lastName"), contact.lastName);
    form.addField(QStringLiteral("email"), contact.email.value_or(QString()));
    form.addField(QStringLiteral("phone"), contact.phone);
    form.addField(QStringLiteral("address"), contact.address);
    form.addField(QStringLiteral("city"), contact.city);
    form.addField(QStringLiteral("state"), contact.state);
    form.addField(QStringLiteral("country"), contact.country);
    form.addField(QStringLiteral("postalCode"), contact.postalCode);
    form.addField(QStringLiteral("status"), contact.status ? QStringLiteral("1") : QStringLiteral("0"));
    return form;
}
