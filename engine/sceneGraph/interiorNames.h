// The file a placed interior was built from, for the layers below the interiors that name
// one (the scene graph's zone reports, the scene lighting's progress lines). The interiors
// install the answer at start-up.
#pragma once

class SceneObject;

namespace InteriorNames {

typedef const char* (*FileFunction)(SceneObject* object);
void install(FileFunction function);
// The interior file of an interior instance; null for any other object, or before the
// interiors installed their answer.
const char* fileOf(SceneObject* object);

} // namespace InteriorNames
