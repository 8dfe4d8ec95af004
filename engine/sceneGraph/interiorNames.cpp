// The installed answer to which file a placed interior was built from.
#include "sceneGraph/interiorNames.h"

namespace {

InteriorNames::FileFunction gFileFunction = nullptr;

} // namespace

void InteriorNames::install(FileFunction function) {
    gFileFunction = function;
}

const char* InteriorNames::fileOf(SceneObject* object) {
    return gFileFunction && object ? gFileFunction(object) : nullptr;
}
