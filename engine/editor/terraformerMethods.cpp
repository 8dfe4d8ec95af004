// Terraformer's script methods. Registers, counts and flags arrive as integers, amounts as
// floats, filter curves as one text of blank-separated numbers.
#include "editor/terraformer.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "math/mFilterCurve.h"
#include "platform/platformString.h"

namespace {

// Exposes the object's operations to scripts by turning text arguments into numbers, curves and
// flags and passing them on. A script's own arguments start at argv[2], so the counts given to
// ConsoleMethod are two higher than the number of parameters. Most work is left to the object;
// methods whose C++ counterpart returns nothing either return nothing or a fixed true. Curves pass
// through this helper, which takes a count and the first argument to parse.
FilterCurve curveFrom(S32 argc, const char** argv) {
    FilterCurve curve;
    curve.parse(argc, argv);
    return curve;
}

} // namespace

// The size set here decides how large registers are, so it belongs before the calls that fill
// them.
ConsoleMethod(Terraformer, setTerrainInfo, void, 7, 7,
              "(blockSize, tileSize, baseHeight, heightRange, waterLevel)") {
    object->setTerrainInfo(stringToInt(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4]),
                           stringToFloat(argv[5]), stringToFloat(argv[6]));
}

ConsoleMethod(Terraformer, setShift, void, 4, 4, "(x, y)") {
    object->setShift(stringToFloat(argv[2]), stringToFloat(argv[3]));
}

ConsoleMethod(Terraformer, generateSeed, S32, 2, 2, "()") {
    return Terraformer::generateSeed();
}

ConsoleMethod(Terraformer, clearRegister, void, 3, 3, "(register)") {
    object->clearRegister(stringToInt(argv[2]));
}

// Detail arrives as a word and is turned into an octave count before the call.
ConsoleMethod(Terraformer, fBm, void, 7, 7, "(register, interval, roughness, detail, seed)") {
    object->fBm(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                Terraformer::octavesForDetail(argv[5]), stringToInt(argv[6]));
}

ConsoleMethod(Terraformer, rigidMultiFractal, void, 7, 7,
              "(register, interval, roughness, detail, seed)") {
    object->rigidMultiFractal(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                              Terraformer::octavesForDetail(argv[5]), stringToInt(argv[6]));
}

ConsoleMethod(Terraformer, sinus, void, 5, 5, "(register, filter, seed)") {
    // The count of 1 hands over argv[3] alone, so the whole curve must be in that one text and the
    // seed after it is not read as part of it.
    object->sinus(stringToInt(argv[2]), curveFrom(1, argv + 3), stringToInt(argv[4]));
}

ConsoleMethod(Terraformer, canyon, bool, 6, 6, "(register, frequency, factor, seed)") {
    object->canyon(stringToInt(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4]),
                   stringToInt(argv[5]));
    // The generator has no result of its own; true is fixed.
    return true;
}

ConsoleMethod(Terraformer, scale, bool, 6, 6, "(src, dst, min, max)") {
    object->scale(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                  stringToFloat(argv[5]));
    return true;
}

// This method and the next two share one implementation and differ only in the kind, which decides
// the cells that may change.
ConsoleMethod(Terraformer, smooth, bool, 6, 6, "(src, dst, factor, iterations)") {
    object->smooth(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                   stringToInt(argv[5]), Terraformer::SmoothKind::All);
    return true;
}

// Which cells count as water follows from the level given to setTerrainInfo, measured against the
// source's range.
ConsoleMethod(Terraformer, smoothWater, bool, 6, 6, "(src, dst, factor, iterations)") {
    object->smooth(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                   stringToInt(argv[5]), Terraformer::SmoothKind::Water);
    return true;
}

// Cells close to the mean of their neighbours are left as they are.
ConsoleMethod(Terraformer, smoothRidges, bool, 6, 6, "(src, dst, factor, iterations)") {
    object->smooth(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                   stringToInt(argv[5]), Terraformer::SmoothKind::Ridges);
    return true;
}

ConsoleMethod(Terraformer, filter, bool, 5, 5, "(src, dst, filter)") {
    // With the argument count fixed at 5, argc - 4 is 1: the curve is again a single text.
    object->filter(stringToInt(argv[2]), stringToInt(argv[3]), curveFrom(argc - 4, argv + 4));
    return true;
}

// The factor is the share of srcA and srcB gets the remainder, so 0.75 weighs them 3 to 1.
ConsoleMethod(Terraformer, blend, bool, 7, 7, "(srcA, srcB, dst, factor, operation)") {
    object->blend(stringToInt(argv[2]), stringToInt(argv[3]), stringToInt(argv[4]),
                  stringToFloat(argv[5]), argv[6]);
    return true;
}

// The radius is counted in cells, not in world units.
ConsoleMethod(Terraformer, turbulence, bool, 6, 6, "(src, dst, factor, radius)") {
    object->turbulence(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                       stringToFloat(argv[5]));
    return true;
}

// The filter argument is accepted for the scripts' sake; it does not change the result.
ConsoleMethod(Terraformer, erodeHydraulic, bool, 6, 6, "(src, dst, iterations, filter)") {
    object->erodeHydraulic(stringToInt(argv[2]), stringToInt(argv[3]), stringToInt(argv[4]));
    return true;
}

// Slope is in degrees and materialLoss in percent; both are held to their limits in the called
// method, so out-of-range numbers are accepted.
ConsoleMethod(Terraformer, erodeThermal, bool, 7, 7,
              "(src, dst, slope, materialLoss, iterations)") {
    object->erodeThermal(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                         stringToFloat(argv[5]), stringToInt(argv[6]));
    return true;
}

// The argument count is fixed, so a mask number must be passed even when useMask is 0 and it is
// ignored. Any nonzero useMask turns the mask on.
ConsoleMethod(Terraformer, maskFBm, void, 9, 9,
              "(dst, interval, roughness, seed, filter, useMask, mask)") {
    object->maskFBm(stringToInt(argv[2]), stringToInt(argv[3]), stringToFloat(argv[4]),
                    stringToInt(argv[5]), curveFrom(1, argv + 6), (stringToInt(argv[7]) != 0),
                    stringToInt(argv[8]));
}

ConsoleMethod(Terraformer, maskHeight, bool, 7, 7, "(src, dst, filter, useMask, mask)") {
    object->maskHeight(stringToInt(argv[2]), stringToInt(argv[3]), curveFrom(1, argv + 4),
                       (stringToInt(argv[5]) != 0), stringToInt(argv[6]));
    return true;
}

ConsoleMethod(Terraformer, maskSlope, bool, 7, 7, "(src, dst, filter, useMask, mask)") {
    object->maskSlope(stringToInt(argv[2]), stringToInt(argv[3]), curveFrom(1, argv + 4),
                      (stringToInt(argv[5]) != 0), stringToInt(argv[6]));
    return true;
}

ConsoleMethod(Terraformer, maskWater, bool, 6, 6, "(src, dst, useMask, mask)") {
    object->maskWater(stringToInt(argv[2]), stringToInt(argv[3]), (stringToInt(argv[4]) != 0),
                      stringToInt(argv[5]));
    return true;
}

// The register numbers travel as one text, such as "1 2 5", followed by the destination.
ConsoleMethod(Terraformer, mergeMasks, bool, 4, 4, "(registers, dst)") {
    object->mergeMasks(argv[2], stringToInt(argv[3]));
    return true;
}

// ---- Terrain, files, camera and previews --------------------------------------------------

ConsoleMethod(Terraformer, setTerrain, bool, 3, 3, "(register)") {
    // Here the result carries news: false means that no terrain object was found.
    return object->setTerrain(stringToInt(argv[2]));
}

// Failures are reported in the log and by a cleared register, not in the result.
ConsoleMethod(Terraformer, terrainData, bool, 3, 3, "(register)") {
    object->terrainData(stringToInt(argv[2]));
    return true;
}

// As with terrainData, a script learns of a failure from the log or from the zeroed register.
ConsoleMethod(Terraformer, terrainFile, bool, 4, 4, "(register, terrainFile)") {
    object->terrainFile(stringToInt(argv[2]), argv[3]);
    return true;
}

// The two lists are matched by position: the first material belongs to the first register, and so
// on. False means that nothing was painted.
ConsoleMethod(Terraformer, setMaterials, bool, 4, 4, "(registers, materials)") {
    return object->setMaterials(argv[2], argv[3]);
}

ConsoleMethod(Terraformer, saveGreyscale, bool, 4, 4, "(register, fileName)") {
    return object->saveGreyscale(stringToInt(argv[2]), argv[3]);
}

ConsoleMethod(Terraformer, loadGreyscale, bool, 4, 4, "(register, fileName)") {
    return object->loadGreyscale(stringToInt(argv[2]), argv[3]);
}

ConsoleMethod(Terraformer, saveHeightField, bool, 4, 4, "(register, fileName)") {
    object->saveHeightField(stringToInt(argv[2]), argv[3]);
    return true;
}

ConsoleMethod(Terraformer, getCameraPosition, const char*, 2, 2, "()") {
    Point3F position;
    // The result can be ignored because the call sets the position to zero when there is no
    // camera, so the text holds three numbers in either case.
    object->getCameraPosition(position);
    return Con::formatReturnText(64, "%f %f %f", position.x, position.y, position.z);
}

// A missing z counts as 0. Over ground at 100 that is too low, and setCameraPosition raises the
// camera to 110.
ConsoleMethod(Terraformer, setCameraPosition, void, 4, 5, "(x, y, [z])") {
    object->setCameraPosition(stringToFloat(argv[2]), stringToFloat(argv[3]),
                              argc > 4 ? stringToFloat(argv[4]) : 0.0f);
}

// Cells are shown as they are, with 0 black and 1 white, which suits masks.
ConsoleMethod(Terraformer, preview, void, 4, 4, "(control, register)") {
    object->preview(argv[2], stringToInt(argv[3]), false);
}

// Heights are stretched over the register's own range first, so registers in any unit can be
// shown.
ConsoleMethod(Terraformer, previewScaled, void, 4, 4, "(control, register)") {
    object->preview(argv[2], stringToInt(argv[3]), true);
}
