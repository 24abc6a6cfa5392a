#pragma once

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "support/test_environment.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <memory>

// The ground of a dialog's test: a fresh store, no toast left, English, a shown host window of the
// program's size, and the dialog under test, deleted after each case. A test class derives from it
// beside QObject, calls startCase() from init() and endCase() from cleanup(), and keeps the state
// holder the dialog works on itself.
template <typename Dialog> class DialogCase {
protected:
    TestEnvironment env;
    std::unique_ptr<QWidget> host;
    QPointer<Dialog> dialog;

    void startCase() {
        env.resetDatabase();
        AppNotifier::reset();
        Lang::setCurrent(AppLanguage::en);
        host = std::make_unique<QWidget>();
        host->resize(1440, 1024);
        host->show();
    }

    void endCase() {
        delete dialog.data();
        AppNotifier::reset();
        Lang::setCurrent(AppLanguage::en);
        host.reset();
    }

    // Opens a dialog made over the host; it is deleted when it closes.
    void present(Dialog* made) {
        dialog = made;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }

    // Clicks "Save" and waits for the dialog to close.
    void save() {
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
    }
};
