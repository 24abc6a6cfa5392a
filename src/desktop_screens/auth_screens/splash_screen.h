#pragma once

#include <QCoroTask>
#include <QWidget>

class QVariantAnimation;

// The first screen of every run: the product's title fades and slides in; after a short wait the
// update check runs, the stored session is resumed, and the splash gives its place to the owner
// registration, the login, the PIN-only resume or the home screen of the user's role.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Whether the decision has finished (it routed, or stopped).
    bool decided() const { return _decided; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> decide();

    QVariantAnimation* _entrance;
    bool _started = false;
    bool _decided = false;
};
