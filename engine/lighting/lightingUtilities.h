// Small services of the lighting add-on: the relight filter that limits relighting to the
// region around the editor camera, the bulk script recompile and the add-on's version text.
#pragma once

#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

struct RelightFilterSettings {
    // Booleans are bytes holding 0 or 1, as script booleans bind.
    U8 kvFilterRelight = 0;
    U8 kvFilterRelightVisible = 0;
    U8 kvFilterRelightByDistance = 0;
    U8 kvFilterRelightByVisiblity = 0; // script-visible only
    F32 kvFilterRelightByDistanceRadius = 20.0f;
    Point3F kvFilterRelightByDistancePosition = Point3F(0.0f, 0.0f, 0.0f); // script-visible only
};

extern RelightFilterSettings gRelightFilter;

// Binds the filter settings under "SceneLighting::..." names.
void registerRelightFilterVariables();

// The centre of the relit cube: the world editor's last camera position.
void setRelightFilterCentre(const Point3F& centre);
const Point3F& relightFilterCentre();

// Whether an object with this world box is to be relit. Unfiltered (and not forced) every
// box is; filtered, none unless kvFilterRelightVisible, then those within the cube.
bool relightFilterAccepts(const Box3F& worldBox, bool force);

// The add-on's version text, with the compiled options when asked. The text lives in one
// static buffer that each call overwrites.
const char* kvLightingBanner(bool withOptions);

// Compiles every "*.cs" and then every "*.gui" file the resource manager knows; the count.
U32 kvCompileAllScripts();
