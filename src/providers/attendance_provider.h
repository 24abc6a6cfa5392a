#pragma once

#include <QObject>

// The attendance register's state holder, as far as the shell needs it: nothing loaded, not loading.
// The attendance screen builds the rest of it.
class AttendanceProvider : public QObject {
    Q_OBJECT
public:
    explicit AttendanceProvider(QObject* parent = nullptr);

    bool isLoading() const { return _isLoading; }

signals:
    void changed();

private:
    bool _isLoading = false;
};
