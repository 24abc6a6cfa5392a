#pragma once

#include <QColor>
#include <QString>

class QApplication;

// The program's colours, fonts and style sheet.
class AppTheme {
public:
    static QColor primary() { return QColor(0x08, 0x91, 0xB2); }
    static QColor primaryDark() { return QColor(0x0E, 0x74, 0x90); }
    static QColor primaryDeep() { return QColor(0x15, 0x5E, 0x75); }
    static QColor primaryLight() { return QColor(0xEC, 0xFE, 0xFF); }
    static QColor primarySoft() { return QColor(0xCF, 0xFA, 0xFE); }
    static QColor primaryBright() { return QColor(0x22, 0xD3, 0xEE); }
    static QColor background() { return QColor(0xF4, 0xF7, 0xFA); }
    static QColor surface() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor text() { return QColor(0x0F, 0x17, 0x2A); }
    static QColor textMuted() { return QColor(0x64, 0x74, 0x8B); }
    static QColor border() { return QColor(0xE2, 0xE8, 0xF0); }
    static QColor borderStrong() { return QColor(0xCB, 0xD5, 0xE1); }
    static QColor success() { return QColor(0x16, 0xA3, 0x4A); }
    static QColor danger() { return QColor(0xDC, 0x26, 0x26); }
    static QColor warning() { return QColor(0xD9, 0x77, 0x06); }
    static QColor info() { return QColor(0x25, 0x63, 0xEB); }

    // Registers the pictures, icons and style sheet built into the screens library; call once at start.
    static void loadResources();
    // The style sheet with its colours and its sizes for the current design scale.
    static QString styleSheet();
    // Sets the base font and the style sheet on the application, and keeps the sheet in step with the
    // scale. The language's own faces are added by AppFont.
    static void apply(QApplication& app);
};
