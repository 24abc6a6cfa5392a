#pragma once

#include <QWidget>

class QVBoxLayout;

// What a screen shows a user without the right it needs: a large lock, "Access Denied" (its label
// named "accessDeniedTitle") and the reason under it, centred; the screen may add a button below.
class AccessDeniedView : public QWidget {
    Q_OBJECT
public:
    // The reason arrives translated.
    explicit AccessDeniedView(const QString& reason, QWidget* parent = nullptr);

    // Puts a control (a way back) under the reason, centred.
    void addAction(QWidget* action);

private:
    QVBoxLayout* _column;
};
