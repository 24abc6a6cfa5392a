#pragma once

#include <QWidget>

// The picture half of the password-recovery screens: the banner, scaled to cover its half and centred.
class AuthBanner : public QWidget {
    Q_OBJECT
public:
    explicit AuthBanner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
