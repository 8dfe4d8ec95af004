// The colour console types. A float colour is four F32 channels red, green, blue, alpha
// (16 bytes); a byte colour four U8 channels in the same order (4 bytes). The colour
// classes of the math library keep exactly this layout.
#include "console/consoleTypes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "math/mColor.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

S32 TypeColorF = -1;
S32 TypeColorI = -1;

// The colour types work on the stored layout of ColorF and ColorI.
static_assert(sizeof(ColorF) == 4 * sizeof(F32), "ColorF is four floats: red, green, blue, alpha");
static_assert(sizeof(ColorI) == 4, "ColorI is four bytes: red, green, blue, alpha");

namespace {

constexpr U32 ChannelCount = 4;
constexpr U32 ColorTextSize = ChannelCount * Con::NumberTextSize;

// Three or four channel arguments; any other count of several is refused.
bool isChannelArgumentCount(S32 argc) {
    if (argc == 3 || argc == 4) {
        return true;
    }
    Con::logInfo("Color must be set as { r, g, b [,a] }");
    return false;
}

// One text of up to four numbers, or three or four arguments; alpha 1 when not given.
class ColorFType : public ConsoleBaseType {
public:
    ColorFType() : ConsoleBaseType(ChannelCount * sizeof(F32), &TypeColorF, "TypeColorF") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        F32 channels[ChannelCount] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (argc == 1) {
            scanString(argv[0], "%g %g %g %g", &channels[0], &channels[1], &channels[2],
                       &channels[3]);
        } else if (isChannelArgumentCount(argc)) {
            for (S32 i = 0; i < argc; ++i) {
                channels[i] = stringToFloat(argv[i]);
            }
        } else {
            return;
        }
        memoryCopy(data, channels, sizeof(channels));
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        F32 c[ChannelCount];
        memoryCopy(c, data, sizeof(c));
        return Con::formatReturnText(ColorTextSize, "%g %g %g %g", double(c[0]), double(c[1]),
                                     double(c[2]), double(c[3]));
    }
    const char* getTypeClassName() override { return "ColorF"; }
};

// As the float colour with integers; each channel keeps the low 8 bits, alpha 255 when
// not given.
class ColorIType : public ConsoleBaseType {
public:
    ColorIType() : ConsoleBaseType(ChannelCount * sizeof(U8), &TypeColorI, "TypeColorI") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        S32 channels[ChannelCount] = {0, 0, 0, 255};
        if (argc == 1) {
            scanString(argv[0], "%d %d %d %d", &channels[0], &channels[1], &channels[2],
                       &channels[3]);
        } else if (isChannelArgumentCount(argc)) {
            for (S32 i = 0; i < argc; ++i) {
                channels[i] = stringToInt(argv[i]);
            }
        } else {
            return;
        }
        U8 bytes[ChannelCount];
        for (U32 i = 0; i < ChannelCount; ++i) {
            bytes[i] = static_cast<U8>(channels[i]);
        }
        memoryCopy(data, bytes, sizeof(bytes));
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const U8* c = static_cast<const U8*>(data);
        return Con::formatReturnText(ColorTextSize, "%d %d %d %d", c[0], c[1], c[2], c[3]);
    }
    const char* getTypeClassName() override { return "ColorI"; }
};

ColorFType gColorFType;
ColorIType gColorIType;

} // namespace
