/*
 * Forwards the prompts and the set-up question straight to UpdateService.
 */
#include "providers/update_provider.h"

void UpdateProvider::setPrompts(Prompts prompts) {
    UpdateService::setPrompts(std::move(prompts));
}

bool UpdateProvider::isSetUp() {
    return UpdateService::isSetUp();
}
