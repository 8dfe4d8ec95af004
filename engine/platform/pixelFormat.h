// Pixel formats for the OpenGL device: the wanted format's descriptor, and the choice of the
// best format among those the platform's GL configurations offer.
#pragma once

#include "platform/types.h"

struct PixelFormatDescriptor {
    enum Flag : U32 {
        DoubleBuffer = 0x01,
        Stereo = 0x02,
        DrawToWindow = 0x04,
        Generic = 0x40, // unaccelerated
        SupportOpenGL = 0x20,
    };
    enum PixelType : U8 {
        Rgba = 0,
        ColourIndex = 1,
    };

    static constexpr U16 DescriptorSize = 40;
    static constexpr U16 DescriptorVersion = 1;

    U16 size = DescriptorSize;
    U16 version = DescriptorVersion;
    U32 flags = 0;
    U8 pixelType = Rgba;
    U8 colorBits = 0;
    U8 alphaBits = 0;
    U8 depthBits = 0;
    U8 stencilBits = 0;
};

// The formats of one device, numbered from 1.
class PixelFormatSource {
public:
    virtual ~PixelFormatSource() = default;
    virtual U32 formatCount() const = 0;
    // False for an index the source does not have.
    virtual bool describeFormat(U32 index, PixelFormatDescriptor& descriptor) const = 0;
};

// The descriptor asked for: a double-buffered OpenGL window format with these bits, 8 alpha
// bits with "-alphabuffer", else none.
void describePixelFormat(PixelFormatDescriptor& descriptor, U32 colorBits, U32 depthBits,
                         U32 stencilBits, bool stereo, bool alphaBuffer);

// Considers formats 1 to the source's count (at most 256): accelerated RGBA formats with
// every wanted flag. The best is copied into wanted and its index returned; 0 when none.
U32 choosePixelFormat(const PixelFormatSource& source, PixelFormatDescriptor& wanted);

// The GL configurations this platform offers (the platform folder implements it).
const PixelFormatSource& platformPixelFormats();
