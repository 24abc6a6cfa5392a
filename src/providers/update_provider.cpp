#include "providers/update_provider.h"

void UpdateProvider::setPrompts(Prompts prompts) {
    UpdateService::setPrompts(std::move(prompts));
}

QString UpdateProvider::failedMessage() {
    return QString::fromLatin1(UpdateService::failedMessage);
}

bool UpdateProvider::isSetUp() {
    return UpdateService::isSetUp();
}
