#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class LogoBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsProvider;

// The card of the shop's identity: company name, tagline, phone, WhatsApp, e-mail, website, address,
// tax number and the logo. The fields are filled from the edit copy once, when the card is made;
// typing copies each into the edit copy (the name, phone and address tell the holder's listeners, the
// others do not), as long as no restore has replaced the copy since the card was made. "Upload Logo"
// turns a picked picture into a file of the logos folder (LogoImporter) and shows it at once; "Save
// Section" stores the card once the name, phone and address are given. The saved callback runs after
// a successful save only.
class BusinessSection : public QWidget {
    Q_OBJECT
public:
    explicit BusinessSection(SettingsProvider& settings, std::function<void()> onSaved = {},
                             QWidget* parent = nullptr);

    // The flows of the two buttons.
    QCoro::Task<void> uploadLogo();
    QCoro::Task<void> save();

    LogoBox* logoBox() const { return _logo; }
    const std::optional<QString>& pickedLogoPath() const { return _pickedLogoPath; }
    bool isProcessingLogo() const { return _processingLogo; }

signals:
    // A pick has ended (a cancelled dialog included).
    void logoPicked();

private:
    void refresh();
    void showLogo();

    QPointer<SettingsProvider> _settings;
    std::function<void()> _onSaved;
    // The holder's restoresTaken as the card was made.
    int _restoresTaken = 0;
    QLineEdit* _companyName = nullptr;
    QLineEdit* _tagline = nullptr;
    QLineEdit* _phone = nullptr;
    QLineEdit* _whatsapp = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _website = nullptr;
    QPlainTextEdit* _address = nullptr;
    QLineEdit* _ntn = nullptr;
    LogoBox* _logo = nullptr;
    QPushButton* _upload = nullptr;
    BusyButton* _save = nullptr;
    std::optional<QString> _pickedLogoPath;
    bool _processingLogo = false;
};
