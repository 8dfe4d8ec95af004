// SceneObject: the "Lighting" field group through which a shape's lighting record is edited.
#include "sim/sceneObject.h"

#include "console/consoleTypes.h"

// Declares script fields that reach straight into the mLightingProperties record embedded in each
// SceneObject. Every field takes the same path: its offset within LightingProperties is added to
// the record's offset within SceneObject, and the sum is declared with a console type. That type
// has to agree with the member's C++ type, because the declaration passes on nothing else about
// it.
void SceneObject::declareShapeLightingFields() {
    // With the record at byte 200 of the object, a member at byte 4 of the record is declared at
    // 204.
    const U32 base = Offset(mLightingProperties, SceneObject);
    auto field = [base](const char* name, S32 type, U32 offset) {
        declareScalarField(name, type, base + offset);
    };
    beginFieldGroup("Lighting");
    field("receiveSunLight", TypeBool, Offset(receiveSunLight, LightingProperties));
    field("receiveLMLighting", TypeBool, Offset(receiveLMLighting, LightingProperties));
    field("useAdaptiveSelfIllumination", TypeBool,
          Offset(useAdaptiveSelfIllumination, LightingProperties));
    field("useCustomAmbientLighting", TypeBool,
          Offset(useCustomAmbientLighting, LightingProperties));
    field("customAmbientSelfIllumination", TypeBool,
          Offset(customAmbientSelfIllumination, LightingProperties));
    field("customAmbientLighting", TypeColorF,
          Offset(customAmbientLighting, LightingProperties));
    field("customAmbientLightingWhenOff", TypeColorF,
          Offset(customAmbientLightingWhenOff, LightingProperties));
    field("lightGroupName", TypeString, Offset(lightGroupName, LightingProperties));
    field("disableDynamicShadows", TypeBool, Offset(disableDynamicShadows, LightingProperties));
    field("disableDynamicShadowMove", TypeBool,
          Offset(disableDynamicShadowMove, LightingProperties));
    field("disableDynamicShadowAnimate", TypeBool,
          Offset(disableDynamicShadowAnimate, LightingProperties));
    endFieldGroup("Lighting");
}
