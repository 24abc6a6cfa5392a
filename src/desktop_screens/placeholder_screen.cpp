/*
 * Centres a bold title and a fixed note between two equal stretches.
 */
#include "desktop_screens/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    // Sized from the label's own font rather than a fixed figure: a 10 point default gives an 18
    // point title.
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    heading->setFont(font);
    auto* note = new QLabel(tr("This screen is not available yet."), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addStretch();
}
