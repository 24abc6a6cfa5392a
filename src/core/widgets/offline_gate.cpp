/*
 * Fills a plain widget edge to edge with the page area, which the layout reparents; a null one
 * leaves it empty.
 */
#include "core/widgets/offline_gate.h"

#include <QVBoxLayout>

OfflineGate::OfflineGate(QWidget* pageArea, QWidget* parent)
    : QWidget(parent)
    , _pageArea(pageArea) {
    setObjectName(QStringLiteral("offlineGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (pageArea != nullptr) {
        layout->addWidget(pageArea);
    }
}
