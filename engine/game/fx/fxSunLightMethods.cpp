// fxSunLight's script setters: each stores its value into the field of the object it is
// called on; the server then sends the change, a ghost only keeps it. Key strings and
// times take effect at the next reset.
#include "game/fx/fxSunLight.h"

#include "console/consoleFunctions.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// std::atof reads a leading number and ignores what follows, so "2.5x" gives 2.5. Text with no
// number gives 0, so a setter called with a word stores 0 and reports nothing.
F32 textFloat(const char* text) {
    return F32(std::atof(text));
}

// Script arguments start at argv[2], because argv[0] is the method name and argv[1] the object. It
// reads up to argv[4], so a caller must be declared with five arguments. Alpha is fixed at 1 and
// the three parts are not clamped.
ColorF textColour(const char* const* argv) {
    return ColorF(textFloat(argv[2]), textFloat(argv[3]), textFloat(argv[4]), 1.0f);
}

} // namespace

// Setters of one value: method, field and how the text becomes the value.
#define FX_SUN_BOOL_SETTERS(X)                                                                     \
    X(setEnable, enable) X(setFlareTP, flareTP) X(setUseColour, animColour)                         \
    X(setUseBrightness, animBrightness) X(setUseRotation, animRotation) X(setUseSize, animSize)     \
    X(setUseAzimuth, animAzimuth) X(setUseElevation, animElevation)                                 \
    X(setLerpColour, lerpColour) X(setLerpBrightness, lerpBrightness)                               \
    X(setLerpRotation, lerpRotation) X(setLerpSize, lerpSize) X(setLerpAzimuth, lerpAzimuth)        \
    X(setLerpElevation, lerpElevation) X(setLinkFlareSize, linkFlareSize)                           \
    X(setSingleColourKeys, singleColourKeys)

// Each row pairs a script method with an fxSunLight field. The name in the second column is pasted
// after "object->", so it must match the member exactly. Values are stored as parsed, with no
// range applied at this point.
#define FX_SUN_FLOAT_SETTERS(X)                                                                    \
    X(setSunAzimuth, sunAzimuth) X(setSunElevation, sunElevation)                                   \
    X(setFlareBrightness, brightness) X(setFlareSize, flareSize) X(setFadeTime, fadeTime)           \
    X(setMinBrightness, minBrightness) X(setMaxBrightness, maxBrightness)                           \
    X(setMinRotation, minRotation) X(setMaxRotation, maxRotation) X(setMinSize, minSize)            \
    X(setMaxSize, maxSize) X(setMinAzimuth, minAzimuth) X(setMaxAzimuth, maxAzimuth)                \
    X(setMinElevation, minElevation) X(setMaxElevation, maxElevation)

// Here the second column is an index into the object's keys array and is pasted after
// "fxSunLight::". Red, green and blue each have a key string of their own.
#define FX_SUN_KEY_SETTERS(X)                                                                      \
    X(setRedKeys, RedKeys) X(setGreenKeys, GreenKeys) X(setBlueKeys, BlueKeys)                      \
    X(setBrightnessKeys, BrightnessKeys) X(setRotationKeys, RotationKeys)                           \
    X(setSizeKeys, SizeKeys) X(setAzimuthKeys, AzimuthKeys) X(setElevationKeys, ElevationKeys)

// Times are held per channel, not per key string: the red, green and blue keys share the one
// ColourChannel time. That is why this list has six rows and the key list eight.
#define FX_SUN_TIME_SETTERS(X)                                                                     \
    X(setColourTime, ColourChannel) X(setBrightnessTime, BrightnessChannel)                         \
    X(setRotationTime, RotationChannel) X(setSizeTime, SizeChannel)                                 \
    X(setAzimuthTime, AzimuthChannel) X(setElevationTime, ElevationChannel)

// The two 3s are the least and the greatest argument count: method name, object and one value. The
// field is written before markStateChanged, so the change is already in place when the object is
// marked.
#define FX_SUN_BOOL_SETTER(method, field)                                                          \
    ConsoleMethod(fxSunLight, method, void, 3, 3, "") {                                            \
        object->field = stringToBool(argv[2]);                                                     \
        object->markStateChanged();                                                                \
    }
// Same shape as the bool setter, but the text goes through textFloat, so text that is no number
// becomes 0 here too.
#define FX_SUN_FLOAT_SETTER(method, field)                                                         \
    ConsoleMethod(fxSunLight, method, void, 3, 3, "") {                                            \
        object->field = textFloat(argv[2]);                                                        \
        object->markStateChanged();                                                                \
    }
// The text is interned, so what the object keeps does not depend on the argument buffer of this
// one call. Storing it does not restart or rebuild the animation.
#define FX_SUN_KEY_SETTER(method, index)                                                           \
    ConsoleMethod(fxSunLight, method, void, 3, 3, "") {                                            \
        object->keys[fxSunLight::index] = internString(argv[2], true);                             \
        object->markStateChanged();                                                                \
    }
// A time that is not above 0 changes nothing.
#define FX_SUN_TIME_SETTER(method, index)                                                          \
    ConsoleMethod(fxSunLight, method, void, 3, 3, "") {                                            \
        const F32 seconds = textFloat(argv[2]);                                                    \
        if (seconds > 0.0f) {                                                                      \
            object->times[fxSunLight::index] = seconds;                                            \
            object->markStateChanged();                                                            \
        }                                                                                          \
    }

// Each list is expanded with its matching definition, which turns every row into one script
// method. A new setter of these kinds therefore needs just a row in its list. These four lines
// must stay below both the lists and the definitions.
FX_SUN_BOOL_SETTERS(FX_SUN_BOOL_SETTER)
FX_SUN_FLOAT_SETTERS(FX_SUN_FLOAT_SETTER)
FX_SUN_KEY_SETTERS(FX_SUN_KEY_SETTER)
FX_SUN_TIME_SETTERS(FX_SUN_TIME_SETTER)

ConsoleMethod(fxSunLight, setFlareBitmaps, void, 4, 4, "") {
    // Both names are handed over together to the object's own method instead of being written to
    // fields here.
    object->setFlareBitmaps(argv[2], argv[3]);
}

// Five arguments are the method name, the object and red, green and blue. A script cannot pass an
// alpha.
ConsoleMethod(fxSunLight, setFlareColour, void, 5, 5, "") {
    object->colour = textColour(argv);
    object->markStateChanged();
}

ConsoleMethod(fxSunLight, setMinColour, void, 5, 5, "") {
    object->minColour = textColour(argv);
    object->markStateChanged();
}

ConsoleMethod(fxSunLight, setMaxColour, void, 5, 5, "") {
    object->maxColour = textColour(argv);
    object->markStateChanged();
}

ConsoleMethod(fxSunLight, setBlendMode, void, 3, 3, "") {
    // std::atoi gives 0 for text without a number. The value is stored unchecked; it is
    // interpreted during drawing, when renderFlare passes it to fxLight::applyFlareBlend along
    // with the message for an invalid mode.
    object->blendMode = S32(std::atoi(argv[2]));
    object->markStateChanged();
}

// A script that changes key strings or times calls this last, after all its setters, so that one
// reset picks them all up.
ConsoleMethod(fxSunLight, reset, void, 2, 2, "") {
    object->reset();
    object->markStateChanged();
}
