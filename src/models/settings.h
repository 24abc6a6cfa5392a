#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The shop's settings: the single row of the settings table, in four sections that are edited and
// sent separately. Every field may be empty; a record with every field empty stands for a shop
// without settings yet.
struct Settings {
    std::optional<qint64> id;
    std::optional<qint64> serverId;

    // Business.
    std::optional<QString> companyName;
    // The logo picture on this computer; never sent to the server.
    std::optional<QString> logoPath;
    std::optional<QString> tagline;
    std::optional<QString> phone;
    std::optional<QString> whatsapp;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> address;
    std::optional<QString> ntn;

    // Receipt and printing.
    std::optional<QString> printerType;
    std::optional<bool> showLogo;
    std::optional<bool> showAddress;
    std::optional<bool> showPhone;
    std::optional<bool> showTaxBreakdown;
    std::optional<QString> footerMessage;

    // Tax and currency.
    std::optional<QString> currency;
    std::optional<QString> currencyPosition;
    std::optional<double> taxPercent;
    std::optional<bool> enableTax;
    std::optional<QString> rounding;

    // Security.
    std::optional<QString> posPin;

    std::optional<QDateTime> updatedOn;
    std::optional<qint64> isSynced;

    bool operator==(const Settings& other) const = default;

    // What the receipt prints. A switch never stored reads as on: the receipt, its preview and the
    // settings card all ask here, so what the card shows is what prints.
    static bool switchIsOn(const std::optional<bool>& stored) { return stored.value_or(true); }
    bool printsLogo() const { return switchIsOn(showLogo); }
    bool printsAddress() const { return switchIsOn(showAddress); }
    bool printsPhone() const { return switchIsOn(showPhone); }
    bool printsTaxBreakdown() const { return switchIsOn(showTaxBreakdown); }

    // Reads a row or the server's settings object (same keys). Texts must be texts or absent; a
    // flag is true for 1 or JSON true, false for any other value, empty when absent; "taxPercent" may
    // be a number or a text holding one. Raises AppError on a value it cannot read.
    static Settings fromMap(const QVariantMap& map);
    // The row: every column, flags as 1 or 0, empty fields as NULL.
    QVariantMap toMap() const;

    // The columns of each section, as the section writes store them.
    QVariantMap businessColumns() const;
    QVariantMap receiptColumns() const;
    QVariantMap taxColumns() const;
    QVariantMap securityColumns() const;
    // The 21 section fields together.
    QVariantMap sectionColumns() const;

    // A copy in which every section field present in changes replaces this one's (a field cannot be
    // emptied this way); id, serverId, updatedOn and isSynced are kept.
    Settings copyWith(const Settings& changes) const;
    bool isEmpty() const { return *this == Settings(); }
};
