// Choosing the pixel format: candidates, and the order in which colour, depth, stencil and
// alpha bits decide between them.
#include "platform/pixelFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serves a fixed list through the interface the chooser reads. Indices run from 1 to
// formatCount(), and describeFormat refuses 0 and anything past the end, which leaves 0 free to
// mean "no format" in the chooser's answer.
class ListedFormats : public PixelFormatSource {
public:
    explicit ListedFormats(std::vector<PixelFormatDescriptor> formats) : mFormats(formats) {}
    U32 formatCount() const override { return U32(mFormats.size()); }
    bool describeFormat(U32 index, PixelFormatDescriptor& descriptor) const override {
        if (index == 0 || index > mFormats.size()) {
            return false;
        }
        descriptor = mFormats[index - 1];
        return true;
    }

private:
    std::vector<PixelFormatDescriptor> mFormats;
};

// The flags a format needs to be a candidate in these tests. A case spoils a format by adding
// Generic to them or by leaving some out.
constexpr U32 Window = PixelFormatDescriptor::DrawToWindow | PixelFormatDescriptor::SupportOpenGL |
                       PixelFormatDescriptor::DoubleBuffer;

PixelFormatDescriptor format(U8 colour, U8 depth, U8 stencil, U8 alpha, U32 flags = Window,
                             U8 type = PixelFormatDescriptor::Rgba) {
    PixelFormatDescriptor descriptor;
    descriptor.flags = flags;
    descriptor.pixelType = type;
    descriptor.colorBits = colour;
    descriptor.depthBits = depth;
    descriptor.stencilBits = stencil;
    descriptor.alphaBits = alpha;
    return descriptor;
}

} // namespace

TEST(PixelFormat, TheWantedDescriptorAsksForADoubleBufferedGLWindow) {
    PixelFormatDescriptor wanted;
    // The same descriptor is filled twice on purpose: the second call must clear the Stereo flag
    // and the alpha bits that the first one set.
    describePixelFormat(wanted, 32, 24, 8, true, true);
    EXPECT_EQ(wanted.size, 40);
    EXPECT_EQ(wanted.version, 1);
    EXPECT_EQ(wanted.flags, Window | PixelFormatDescriptor::Stereo);
    EXPECT_EQ(wanted.alphaBits, 8);
    describePixelFormat(wanted, 16, 16, 0, false, false);
    EXPECT_EQ(wanted.flags, Window);
    EXPECT_EQ(wanted.alphaBits, 0);
}

TEST(PixelFormat, TheBestCandidateWinsValueByValue) {
    struct Case {
        const char* what;
        std::vector<PixelFormatDescriptor> formats;
        U32 chosen;
    };
    // Every case asks for 32 colour, 24 depth, 8 stencil and no alpha bits. In "exact colour
    // wins", 32/16/0 beats 16/24/8 because colour is settled first, so its poorer depth and
    // stencil are not weighed.
    const Case cases[] = {
        {"no candidate",
         {format(32, 24, 8, 0, Window | PixelFormatDescriptor::Generic),
          format(32, 24, 8, 0, Window, PixelFormatDescriptor::ColourIndex),
          format(32, 24, 8, 0, PixelFormatDescriptor::SupportOpenGL)},
         0},
        {"the first candidate stays without a better one",
         {format(32, 24, 8, 0), format(32, 16, 0, 0)},
         1},
        {"exact colour wins", {format(16, 24, 8, 0), format(32, 16, 0, 0)}, 2},
        {"more colour wins", {format(16, 24, 8, 0), format(24, 16, 0, 0)}, 2},
        {"colour settled, depth decides", {format(32, 16, 8, 0), format(32, 24, 0, 0)}, 2},
        {"more stencil counts when wanted", {format(32, 24, 0, 0), format(32, 24, 4, 0)}, 2},
        {"alpha decides last", {format(32, 24, 8, 8), format(32, 24, 8, 0)}, 2},
        {"a later worse format loses", {format(32, 24, 8, 0), format(16, 16, 0, 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because choosePixelFormat overwrites it with the chosen
        // format: in "more colour wins" its colorBits go from 32 to 24.
        PixelFormatDescriptor wanted;
        describePixelFormat(wanted, 32, 24, 8, false, false);
        const ListedFormats source(c.formats);
        EXPECT_EQ(choosePixelFormat(source, wanted), c.chosen);
        // A choice of 0 names no format, and c.chosen - 1 would wrap round.
        if (c.chosen) {
            EXPECT_EQ(wanted.colorBits, c.formats[c.chosen - 1].colorBits);
            EXPECT_EQ(wanted.depthBits, c.formats[c.chosen - 1].depthBits);
        }
    }
}

TEST(PixelFormat, StencilBitsOnlyCountWhenAnyAreWanted) {
    PixelFormatDescriptor wanted;
    describePixelFormat(wanted, 32, 24, 0, false, false);
    // The second format has more stencil bits, 16 against 8, but none are wanted, so the formats
    // tie and the earlier one stays.
    const ListedFormats source({format(32, 24, 8, 0), format(32, 24, 16, 0)});
    EXPECT_EQ(choosePixelFormat(source, wanted), 1u);
}
