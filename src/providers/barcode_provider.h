#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class SettingsProvider;

// The barcode labels' state holder, as far as the shell needs it: the label defaults and the company
// name printed on labels, read from the settings holder it is given. Labels are built elsewhere.
class BarcodeProvider : public QObject {
    Q_OBJECT
public:
    explicit BarcodeProvider(SettingsProvider* settings, QObject* parent = nullptr);

    // Takes the settings holder again, reads the company name from it and notifies. The root calls it
    // every time the settings holder notifies.
    void updateSettings(SettingsProvider* settings);

    SettingsProvider* settingsProvider() const { return _settings; }
    int quantity() const { return _quantity; }
    QString format() const { return _format; }
    QString paper() const { return _paper; }
    bool showPrice() const { return _showPrice; }
    bool showName() const { return _showName; }
    bool showCompany() const { return _showCompany; }
    int labelsPerRow() const { return _labelsPerRow; }
    QString companyName() const { return _companyName; }

    static constexpr const char* defaultCompanyName = "Store";

signals:
    void changed();

private:
    void readCompanyName();

    QPointer<SettingsProvider> _settings;
    int _quantity = 1;
    QString _format = QStringLiteral("Code128");
    QString _paper = QStringLiteral("A4");
    bool _showPrice = true;
    bool _showName = true;
    bool _showCompany = true;
    int _labelsPerRow = 3;
    QString _companyName = QString::fromLatin1(defaultCompanyName);
};
