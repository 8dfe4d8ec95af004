// The pack's preferences and script constants.
#include "spk/sparkworkPreferences.h"

#include "spk/spkEffectDefs.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"

// A global because bind hands the addresses of its fields to the console, so it must live as long
// as the variables do.
SparkworkPreferences gSparkworkPreferences;

void SparkworkPreferences::bind() {
    SparkworkPreferences& p = gSparkworkPreferences;
    // Each type tag must match the C++ type of the field behind the address, since the console
    // reads and writes the field by that tag.
    Con::bindNativeVariable("$pref::SPK::targetSelectionMask", TypeS32, &p.targetSelectionMask);
    Con::bindNativeVariable("$pref::SPK::targetSelectionRange", TypeF32, &p.targetSelectionRange);
    Con::bindNativeVariable("$pref::SPK::targetSelectionTimeoutMS", TypeS32,
                            &p.targetSelectionTimeoutMS);
    Con::bindNativeVariable("$pref::SPK::missileCollisionMask", TypeS32, &p.missileCollisionMask);
    Con::bindNativeVariable("$pref::SPK::clickToTargetSelf", TypeBool, &p.clickToTargetSelf);

    // Unlike the preferences, these are plain values copied into script variables: assigning to
    // one in script does not change the enum the engine uses.
    typedef spkEffectDefs D;
    const struct {
        const char* name;
        U32 value;
    } constants[] = {
        {"$SPK::IMPACTED_SOMETHING", D::IMPACTED_SOMETHING},
        {"$SPK::IMPACTED_TARGET", D::IMPACTED_TARGET},
        {"$SPK::IMPACTED_PRIMARY", D::IMPACTED_PRIMARY},
        {"$SPK::IMPACT_IN_WATER", D::IMPACT_IN_WATER},
        {"$SPK::CASTER_IN_WATER", D::CASTER_IN_WATER},
        {"$SPK::SERVER_ONLY", D::SERVER_ONLY},
        {"$SPK::SCOPE_ALWAYS", D::SCOPE_ALWAYS},
        {"$SPK::GHOSTABLE", D::GHOSTABLE},
        {"$SPK::CLIENT_ONLY", D::CLIENT_ONLY},
        {"$SPK::SERVER_AND_CLIENT", D::SERVER_AND_CLIENT},
    };
    for (const auto& constant : constants) {
        Con::setVariableInt(constant.name, S32(constant.value));
    }
    // Kept out of the table, whose values are U32: this one is set as a float, and the repeat
    // count below is passed as it is.
    Con::setVariableFloat("$SPK::INFINITE_TIME", D::INFINITE_TIME);
    Con::setVariableInt("$SPK::INFINITE_REPEATS", D::INFINITE_REPEATS);
}
