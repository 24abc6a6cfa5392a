#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class ProgressRing;
class QLabel;
class SettingsProvider;

// The till header's brand: the shop's logo in a small framed box, its company name and "Point of
// Sale". Both follow the settings: the saved ones, else the copy being edited; the name falls back to
// "VAZURIR". The logo is a picture in the program's logos folder or an https address (plain http
// only on this computer), checked by content and at most 2 MB; a path that names no such picture,
// and any path that came from the server, shows the placeholder instead, and is never opened as a
// file elsewhere. A spinner shows while an address loads.
class PosHeaderBrand : public QWidget {
    Q_OBJECT
public:
    explicit PosHeaderBrand(SettingsProvider* settings, QWidget* parent = nullptr);

    QLabel* logoLabel() const { return _logo; }
    QLabel* nameLabel() const { return _name; }
    // Whether the box shows the shop's picture (false: the placeholder or the spinner).
    bool showsLogo() const { return _showsLogo; }
    bool isLoadingLogo() const { return _loading; }

signals:
    // A logo load ended, with or without a picture.
    void logoSettled();

private:
    void _refresh();
    void _showPlaceholder();
    QCoro::Task<void> _loadLogo(QString path, int generation);

    QPointer<SettingsProvider> _settings;
    QLabel* _logo;
    ProgressRing* _spinner;
    QLabel* _name;
    QString _logoPath;
    bool _logoPathKnown = false;
    int _generation = 0;
    bool _showsLogo = false;
    bool _loading = false;
};
