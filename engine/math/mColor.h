// RGBA colours as four floats (nominally 0..1) and as four bytes.
#pragma once

#include "platform/types.h"

struct ColorI;

struct ColorF {
    F32 red = 0.0f;
    F32 green = 0.0f;
    F32 blue = 0.0f;
    F32 alpha = 0.0f;

    ColorF() = default;
    ColorF(F32 r, F32 g, F32 b, F32 a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}

    bool operator==(const ColorF& other) const {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const ColorF& other) const { return !(*this == other); }

    void clampToUnit() {
        red = clampChannel(red);
        green = clampChannel(green);
        blue = clampChannel(blue);
        alpha = clampChannel(alpha);
    }

    // Each channel x 255 rounded half up, keeping the low 8 bits: no clamping, so a colour
    // that may leave 0..1 is clamped with clampToUnit first.
    ColorI toColorI() const;

private:
    static F32 clampChannel(F32 value) { return value > 1.0f ? 1.0f : value < 0.0f ? 0.0f : value; }
    static U8 toByte(F32 value);
};

struct ColorI {
    U8 red = 0;
    U8 green = 0;
    U8 blue = 0;
    U8 alpha = 0;

    ColorI() = default;
    ColorI(U8 r, U8 g, U8 b, U8 a = 255) : red(r), green(g), blue(b), alpha(a) {}

    bool operator==(const ColorI& other) const {
        return red == other.red && green == other.green && blue == other.blue &&
               alpha == other.alpha;
    }
    bool operator!=(const ColorI& other) const { return !(*this == other); }

    void copyFrom(const ColorI& other) { *this = other; }

    // Each byte x (1 / 255).
    ColorF toColorF() const {
        const F32 scale = 0.003921569f;
        return {red * scale, green * scale, blue * scale, alpha * scale};
    }
};

inline U8 ColorF::toByte(F32 value) {
    const F32 scaled = value * 255.0f + 0.5f;
    // Truncation toward zero; where a 32-bit conversion would be undefined (beyond its
    // range, or not a number) the channel is 0.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        return 0;
    }
    return static_cast<U8>(static_cast<S32>(scaled));
}

inline ColorI ColorF::toColorI() const {
    return {toByte(red), toByte(green), toByte(blue), toByte(alpha)};
}
