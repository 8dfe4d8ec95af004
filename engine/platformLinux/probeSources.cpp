// The probes' value sources: the frame clock's passes by name, and script variables.
#include "platformLinux/probeSources.h"

#include "console/consoleVariables.h"
#include "dgl/renderPassClock.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a probe's value-source text into a function that yields a number when called.
// findProbeSource tries the fixed frame names first, then takes a text starting with '$' as a
// variable name; the name is resolved once, the value is read at every call.
struct FrameSource {
    const char* name;
    U32 pass;
};

const FrameSource FrameSources[] = {
    {"frame", RenderPassClock::PassCount},
    {"frame.gui", RenderPassClock::Gui},
    {"frame.scene", RenderPassClock::Scene},
    {"frame.terrain", RenderPassClock::Terrain},
    {"frame.interiors", RenderPassClock::Interiors},
    {"frame.shapes", RenderPassClock::Shapes},
    {"frame.avatars", RenderPassClock::Avatars},
    {"frame.sky", RenderPassClock::Sky},
    {"frame.water", RenderPassClock::Water},
    {"frame.present", RenderPassClock::Present},
};

} // namespace

ProbeSampler findProbeSource(const char* valueSource) {
    if (!valueSource) {
        return {};
    }
    for (const FrameSource& source : FrameSources) {
        if (std::strcmp(source.name, valueSource) == 0) {
            const U32 pass = source.pass;
            return [pass] { return RenderPassClock::lastFrameMs(pass); };
        }
    }
    // A lone '$' names no variable and gets the empty sampler.
    if (valueSource[0] == '$' && valueSource[1]) {
        // The sampler keeps its own copy, since it can outlive the caller's text.
        const std::string variable(valueSource);
        return [variable] { return F32(std::atof(Con::getVariableValue(variable.c_str()))); };
    }
    return {};
}
