#pragma once

#include "providers/update_provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QProgressBar;

// What the user sees of a self-update, over the program's window: the offer ("System Update"), the
// download window with its progress, and the failure toast. Installed once by the root.
class UpdatePrompts : public QObject {
    Q_OBJECT
public:
    explicit UpdatePrompts(QWidget* window);
    ~UpdatePrompts() override;

    // The offer; true for "Update Now". An optional offer names the version and has "Later" and a
    // close button. A forced offer asks to update to continue, has neither, and Escape does nothing;
    // after a failed attempt it warns and offers "Continue Without Updating" (false). Every text is
    // translated.
    QCoro::Task<bool> offer(UpdateOffer offer);
    void downloadStarted();
    void progress(double value);
    void downloadEnded();
    // The error toast of a failed attempt (message: English, translated here).
    void failed(const QString& message);

    static constexpr const char* offerName = "updateOffer";
    static constexpr const char* optionalText = "Version %1 is available.\nYou can update now or later.";
    static constexpr const char* forcedText = "A new version is available.\nPlease update to continue.";
    static constexpr const char* warningText =
        "The update could not be installed. You can keep working with this version and try again later.";
    static constexpr const char* downloadName = "updateDownload";

private:
    static QCoro::Task<bool> declined();

    QPointer<QWidget> _window;
    QPointer<QDialog> _download;
    QPointer<QProgressBar> _bar;
    QPointer<QLabel> _percent;
};
