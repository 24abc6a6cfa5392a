#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

class LocaleProvider;
class QLabel;
class RunAlarm;

// A card at the top of the window, over whatever page is shown (the splash at a start, the login
// page at a sign-in, the page the user is on at a Logout), that says what the program waits for
// from the system keychain (KeychainWait), in the language of the moment: its unlock prompt, from the
// moment it is shown until it is answered; or its answer to a call (the look at its lock, a read, a
// write, a removal) that has waited a moment without one. A call answered within the moment says
// nothing. It takes no click: what lies under it stays in reach.
class KeychainWaitNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* promptSentence =
        "Waiting for the system keychain: answer its unlock prompt to go on (type the keyring's "
        "password, or cancel it).";
    static constexpr const char* answerSentence =
        "Waiting for the system keychain to answer. If it does not answer soon, the program goes on "
        "without it until it is closed.";
    // How long a call waits for the keychain's answer before the card says so.
    static constexpr std::chrono::milliseconds moment{1000};

    KeychainWaitNotice(QWidget* window, const LocaleProvider& locale);
    ~KeychainWaitNotice() override;

    // What the card says; empty while it says nothing.
    QString text() const;
    // The alarm that rings once a call has waited its moment (a timer, unless a test rings it).
    void setMomentAlarm(std::unique_ptr<RunAlarm> alarm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void say(const char* sentence);
    void silence();
    // The sentence said, in the language of the moment.
    void retranslate();
    void place();

    QLabel* _text;
    const char* _said = nullptr;
    std::unique_ptr<RunAlarm> _moment;
};
