#pragma once

#include "core/widgets/overlay_dialog.h"

// Lists the till's keyboard shortcuts, three to a row; its texts are shown as written in every
// language. Both close controls only close it. It opens inside its parent's window: the keyboard stays
// with the till's window.
class ShortcutGuideDialog : public OverlayDialog {
    Q_OBJECT
public:
    explicit ShortcutGuideDialog(QWidget* parent = nullptr);
};
