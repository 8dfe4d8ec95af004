// The colour script math functions. A colour is four numbers red, green, blue, alpha; the
// float forms run nominally 0..1 and the integer forms 0..255.
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/scriptNumbers.h"
#include "math/mColor.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"

#include <cmath>

using MathText::MediumResultSize;
using MathText::readFloat;
using MathText::ResultSize;
using MathText::ShortResultSize;

namespace {

constexpr U32 ChannelCount = 4;

struct Channels {
    F32 value[ChannelCount] = {};
    S32 read = 0; // how many the text held
};

// Channels a text does not hold take missing (alpha alone: missingAlpha).
Channels readColorF(const char* text, F32 missing, F32 missingAlpha) {
    Channels c;
    c.value[0] = c.value[1] = c.value[2] = missing;
    c.value[3] = missingAlpha;
    c.read = scanString(text, "%f %f %f %f", &c.value[0], &c.value[1], &c.value[2], &c.value[3]);
    return c;
}

// The arithmetic forms: unread channels 0, a missing alpha 1.
Channels readColorArgument(const char* text) {
    return readColorF(text, 0.0f, 1.0f);
}

struct IntegerChannels {
    S32 value[ChannelCount] = {};
    S32 read = 0;
};

// Unread channels 0; every channel clamped to 0..255.
IntegerChannels readColorI(const char* text) {
    IntegerChannels c;
    c.read = scanString(text, "%d %d %d %d", &c.value[0], &c.value[1], &c.value[2], &c.value[3]);
    for (S32& channel : c.value) {
        channel = channel < 0 ? 0 : channel > 255 ? 255 : channel;
    }
    return c;
}

// The byte of a float channel: the integer part of value x 255 + 0.5, clamped to 0..255.
S32 channelByte(F32 value) {
    const S32 scaled = truncateToS32(value * 255.0f + 0.5f);
    return scaled < 0 ? 0 : scaled > 255 ? 255 : scaled;
}

const char* colorText(const F32 (&c)[ChannelCount]) {
    return Con::formatReturnText(ResultSize, "%g %g %g %g", double(c[0]), double(c[1]),
                                 double(c[2]), double(c[3]));
}

// out = a + (b - a) t, channel by channel.
const char* blendText(const char* a, const char* b, F32 t) {
    const Channels first = readColorArgument(a);
    const Channels second = readColorArgument(b);
    F32 out[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        out[i] = first.value[i] + (second.value[i] - first.value[i]) * t;
    }
    return colorText(out);
}

// Each channel of a with its fellow of b.
const char* combinedText(const char* a, const char* b, F32 (*operation)(F32, F32)) {
    const Channels first = readColorArgument(a);
    const Channels second = readColorArgument(b);
    F32 out[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        out[i] = operation(first.value[i], second.value[i]);
    }
    return colorText(out);
}

F32 lengthSquared(const F32 (&c)[ChannelCount]) {
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3];
}

// "rrggbb" from three channels, "rrggbbaa" from four.
const char* hexText(const S32 (&bytes)[ChannelCount], bool withAlpha) {
    if (withAlpha) {
        return Con::formatReturnText(ShortResultSize, "%.2x%.2x%.2x%.2x", U32(bytes[0]),
                                     U32(bytes[1]), U32(bytes[2]), U32(bytes[3]));
    }
    return Con::formatReturnText(ShortResultSize, "%.2x%.2x%.2x", U32(bytes[0]), U32(bytes[1]),
                                 U32(bytes[2]));
}

} // namespace

ConsoleFunction(ColorAdd, const char*, 3, 3, "") {
    return combinedText(argv[1], argv[2], [](F32 a, F32 b) { return a + b; });
}

ConsoleFunction(ColorSub, const char*, 3, 3, "") {
    return combinedText(argv[1], argv[2], [](F32 a, F32 b) { return a - b; });
}

ConsoleFunction(ColorConvolve, const char*, 3, 3, "") {
    return combinedText(argv[1], argv[2], [](F32 a, F32 b) { return a * b; });
}

ConsoleFunction(ColorScale, const char*, 3, 3, "") {
    const Channels c = readColorArgument(argv[1]);
    const F32 factor = readFloat(argv[2]);
    F32 out[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        out[i] = c.value[i] * factor;
    }
    return colorText(out);
}

ConsoleFunction(ColorInterp, const char*, 4, 4, "") {
    return blendText(argv[1], argv[2], readFloat(argv[3]));
}

// The distances and lengths count missing channels, alpha too, as 0.
ConsoleFunction(ColorDist, F32, 3, 3, "") {
    const Channels a = readColorF(argv[1], 0.0f, 0.0f);
    const Channels b = readColorF(argv[2], 0.0f, 0.0f);
    F32 difference[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        difference[i] = a.value[i] - b.value[i];
    }
    return std::sqrt(lengthSquared(difference));
}

ConsoleFunction(ColorLen, F32, 2, 2, "") {
    return std::sqrt(lengthSquared(readColorF(argv[1], 0.0f, 0.0f).value));
}

ConsoleFunction(ColorLenSquared, F32, 2, 2, "") {
    return lengthSquared(readColorF(argv[1], 0.0f, 0.0f).value);
}

// Channels the text does not hold count as 0.
ConsoleFunction(ColorFToHex, const char*, 2, 2, "") {
    const Channels c = readColorF(argv[1], 0.0f, 0.0f);
    S32 bytes[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        bytes[i] = channelByte(c.value[i]);
    }
    return hexText(bytes, c.read >= 4);
}

ConsoleFunction(ColorIToHex, const char*, 2, 2, "") {
    const IntegerChannels c = readColorI(argv[1]);
    return hexText(c.value, c.read >= 4);
}

// A missing alpha is 255.
ConsoleFunction(ColorIToColorF, const char*, 2, 2, "") {
    IntegerChannels c = readColorI(argv[1]);
    if (c.read < 4) {
        c.value[3] = 255;
    }
    const F32 scale = 0.003921569f;
    return Con::formatReturnText(MediumResultSize, "%g %g %g %g", double(c.value[0] * scale),
                                 double(c.value[1] * scale), double(c.value[2] * scale),
                                 double(c.value[3] * scale));
}

// Channels the text does not hold count as 0, a missing alpha as 255.
ConsoleFunction(ColorFToColorI, const char*, 2, 2, "") {
    const Channels c = readColorF(argv[1], 0.0f, 0.0f);
    S32 bytes[ChannelCount];
    for (U32 i = 0; i < ChannelCount; ++i) {
        bytes[i] = channelByte(c.value[i]);
    }
    if (c.read < 4) {
        bytes[3] = 255;
    }
    return Con::formatReturnText(MediumResultSize, "%d %d %d %d", bytes[0], bytes[1], bytes[2],
                                 bytes[3]);
}
