/*
 * Reads the shop's settings from the account server with one GET and writes them back with
 * separate POSTs, one for each section. Plain helper functions pick a section's fields out of a
 * Settings and build its body; a coroutine then sends that body and reduces the answer to a yes or
 * no on its status. Three sections travel as JSON through one shared post helper, while the
 * business texts go as a multipart form. No state is kept between calls, so each call brings its
 * own token and a full Settings.
 */
#include "services/server_side_services/remote_settings_service.h"

#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"

#include <QDebug>
#include <QJsonObject>

namespace {
// An unset optional becomes JSON null, which is what a default-built QJsonValue holds. QJsonObject
// keeps a key whose value is null, so a section's body carries the same keys whatever is set: an
// unset footerMessage goes out as null, an empty one as "".
QJsonValue json(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// With an overload for bool, a switch stays a JSON true or false, and an unset one goes out as
// null, distinct from false.
QJsonValue json(const std::optional<bool>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// An unset number is null and not 0, so a taxPercent of 0 can be told from one that was never set.
QJsonValue json(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// The bodies are built outside the coroutines: g++ 12 cannot compile initializer lists inside one.
QJsonObject receiptBody(const Settings& settings) {
    return QJsonObject{{QStringLiteral("printerType"), json(settings.printerType)},
                       {QStringLiteral("showLogo"), json(settings.showLogo)},
                       {QStringLiteral("showAddress"), json(settings.showAddress)},
                       {QStringLiteral("showPhone"), json(settings.showPhone)},
                       {QStringLiteral("showTaxBreakdown"), json(settings.showTaxBreakdown)},
                       {QStringLiteral("footerMessage"), json(settings.footerMessage)}};
}

QJsonObject taxBody(const Settings& settings) {
    return QJsonObject{{QStringLiteral("currency"), json(settings.currency)},
                       {QStringLiteral("currencyPosition"), json(settings.currencyPosition)},
                       {QStringLiteral("taxPercent"), json(settings.taxPercent)},
                       {QStringLiteral("enableTax"), json(settings.enableTax)},
                       {QStringLiteral("rounding"), json(settings.rounding)}};
}

// The new PIN comes from the settings, but the one in force must be handed in separately, since
// the settings hold a single posPin.
QJsonObject securityBody(const Settings& settings, const std::optional<QString>& currentPin) {
    return QJsonObject{{QStringLiteral("posPin"), json(settings.posPin)},
                       {QStringLiteral("currentPin"), json(currentPin)}};
}

MultipartForm businessForm(const Settings& settings) {
    MultipartForm form;
    const auto field = [&form](const char* name, const std::optional<QString>& value) {
        // A form field is text and has no null, so an unset value and an empty one both go out as
        // empty text, unlike in the JSON sections.
        form.addField(QString::fromLatin1(name), value.value_or(QString()));
    };
    field("companyName", settings.companyName);
    field("tagline", settings.tagline);
    field("phone", settings.phone);
    field("whatsapp", settings.whatsapp);
    field("email", settings.email);
    field("website", settings.website);
    field("address", settings.address);
    field("ntn", settings.ntn);
    return form;
}

// Parameters are taken by value so that the coroutine's frame owns them while the request is under
// way; a reference could outlive its object. Just the status is handed back, so the callers cannot
// log or read the answer's body.
QCoro::Task<int> postJson(QString path, QJsonObject body, QString token) {
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(path)).bearer(token).json(body));
    co_return response.status;
}
} // namespace

QCoro::Task<std::optional<Settings>> RemoteSettingsService::getSettings(QString token) {
    const ApiResponse response = co_await ApiClient::send(
        ApiRequest::get(ApiConstants::url(QStringLiteral("/settings"))).jsonContentType().bearer(token));
    // This check stands outside the try below, so a bad status reaches the caller as an error and
    // is not turned into an empty result.
    if (response.status != 200) {
        throw AppError(QStringLiteral("Failed to fetch settings"));
    }
    // Covers both reading the body as an object and building the Settings from it. A
    // std::exception from either step is logged and ends as an empty optional, so the caller can
    // tell "answered but unreadable" from "not answered with 200".
    try {
        co_return Settings::fromMap(response.jsonObject().toVariantMap());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Unreadable settings from the server: " + AppError::messageOf(error);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RemoteSettingsService::saveBusiness(Settings settings, QString token) {
    // The form is a local of the coroutine, so it lives until the send has finished.
    const MultipartForm form = businessForm(settings);
    const ApiResponse response =
        co_await ApiClient::send(ApiRequest::post(ApiConstants::url(QStringLiteral("/settings/business")))
                                     .bearer(token)
                                     .multipart(form));
    qInfo().noquote() << "Business status: " + QString::number(response.status);
    // The body passes through LogRedaction before it is logged; the JSON saves log their status
    // alone.
    qInfo().noquote() << "Business body: " + LogRedaction::answerBody(response.body);
    co_return response.status == 200;
}

QCoro::Task<bool> RemoteSettingsService::saveReceipt(Settings settings, QString token) {
    const int status = co_await postJson(QStringLiteral("/settings/receipt"), receiptBody(settings), token);
    qInfo().noquote() << "Receipt status: " + QString::number(status);
    co_return status == 200;
}

QCoro::Task<bool> RemoteSettingsService::saveTax(Settings settings, QString token) {
    const int status = co_await postJson(QStringLiteral("/settings/tax"), taxBody(settings), token);
    qInfo().noquote() << "Tax status: " + QString::number(status);
    co_return status == 200;
}

QCoro::Task<bool> RemoteSettingsService::saveSecurity(Settings settings, QString token,
                                                      std::optional<QString> currentPin) {
    // A refused PIN change is not raised: like any status other than 200 it comes back as false,
    // so the caller must check the result.
    const int status =
        co_await postJson(QStringLiteral("/settings/security"), securityBody(settings, currentPin), token);
    qInfo().noquote() << "Security status: " + QString::number(status);
    co_return status == 200;
}
