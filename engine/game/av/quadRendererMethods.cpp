// QuadRenderer's script methods.
#include "game/av/quadRenderer.h"

#include "console/consoleFunctions.h"
#include "core/log.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The colour of setColour's argument forms: one text "r g b [a]" (components not read are
// 0, a missing alpha is 1), three numbers, or four; two numbers are refused as black.
ColorF colourOfArguments(S32 argc, const char** argv) {
    ColorF colour(0.0f, 0.0f, 0.0f, 1.0f);
    switch (argc) {
    case 3: {
        F32 c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (std::sscanf(argv[2], "%f %f %f %f", &c[0], &c[1], &c[2], &c[3]) < 4) {
            c[3] = 1.0f;
        }
        return ColorF(c[0], c[1], c[2], c[3]);
    }
    case 5:
        return ColorF(F32(std::atof(argv[2])), F32(std::atof(argv[3])), F32(std::atof(argv[4])),
                      1.0f);
    case 6:
        return ColorF(F32(std::atof(argv[2])), F32(std::atof(argv[3])), F32(std::atof(argv[4])),
                      F32(std::atof(argv[5])));
    default: {
        char stack[1024];
        Con::callStackText(stack, sizeof(stack));
        Con::logError("QuadRenderer::setColour() - invalid params. %s", stack);
        return colour;
    }
    }
}

} // namespace

ConsoleMethod(QuadRenderer, setTextureFile, void, 3, 3, "obj.setTextureFile(name)") {
    object->setTextureFile(argv[2]);
}

ConsoleMethod(QuadRenderer, setColour, void, 3, 6,
              "obj.setColour(\"r g b [a]\") or obj.setColour(r, g, b[, a])") {
    object->setColour(colourOfArguments(argc, argv));
}
