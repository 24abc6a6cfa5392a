#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's line icons, drawn in any colour ("person", "lock", "eye", "cart"...), and its pictures.
// Each is drawn once per name, colour, size and look (normal, disabled...) and kept in the process's
// cache of pixmaps (bounded: the least used go first), so that a new screen, and a list that shows an
// icon in every row, does not draw them again. An icon is drawn only at the sizes it is shown at.
class AppIcons {
public:
    static QIcon icon(const QString& name, const QColor& colour);
    static QPixmap pixmap(const QString& name, const QColor& colour, int size);
    // Pictures of the program: "logo", "logo_wordmark", "banner" (the banner fills the size).
    static QPixmap picture(const QString& name, const QSize& size);
};
