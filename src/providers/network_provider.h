#pragma once

#include <QObject>

// The application-wide online flag: true from creation until the first connectivity report, then
// set from every report. Listeners are told after every report, also when the flag did not change.
class NetworkProvider : public QObject {
    Q_OBJECT
public:
    explicit NetworkProvider(QObject* parent = nullptr);

    bool isOnline() const { return _isOnline; }

signals:
    void changed();

private:
    void updateStatus(bool connected);

    bool _isOnline = true;
};
