#pragma once

#include <QWidget>

class QLabel;

// A card at the top of the window, over whatever page is shown (the splash at a start, the login
// page at a sign-in, the page the user is on at a Logout), that says the program waits for the
// system keychain's unlock prompt, for as long as it does (KeychainPromptWait). It takes no click:
// what lies under it stays in reach.
class KeychainWaitNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* sentence =
        "Waiting for the system keychain: answer its unlock prompt to go on (type the keyring's "
        "password, or cancel it).";

    explicit KeychainWaitNotice(QWidget* window);

    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool waiting);
    void place();

    QLabel* _text;
};
