#pragma once

#include "core/widgets/icon_line_edit.h"

class QTimer;

// The search box of the lists: a text field with a search icon that hands its whole text on once
// the typing has paused for a moment, so a list is filtered once per pause and not per key.
class SearchField : public IconLineEdit {
    Q_OBJECT
public:
    static constexpr int pauseMs = 150;

    explicit SearchField(const QString& hint, QWidget* parent = nullptr);

    // Forgets the search the pause would hand on, for a caller that applies the text itself now.
    void cancelPendingSearch();

signals:
    void searchRequested(const QString& text);

private:
    QTimer* _pause;
};
