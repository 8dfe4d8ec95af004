// The script function that sets the shadow detail level of every shape's dynamic shadow.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "lighting/shapeShadow.h"
#include "platform/platformString.h"

#include <cmath>

ConsoleFunction(setShadowDetailLevel, void, 2, 2, "(level)") {
    F32 level = stringToFloat(argv[1]);
    level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    // Changes under 0.001 keep the current values.
    if (std::fabs(level - gShadowDetail.shadowLevel) < 0.001f) {
        return;
    }
    setShadowDetail(level);
    Con::setVariableFloat("$Pref::shadows", level);
}
