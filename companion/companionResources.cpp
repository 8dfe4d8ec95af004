// A static library's resources are registered only when some code asks for them.
#include "companionResources.h"

#include <QtGlobal>

static void registerCompanionResources() {
    Q_INIT_RESOURCE(companion);
}

void loadCompanionResources() {
    static const bool registered = (registerCompanionResources(), true);
    (void)registered;
}
