// The pixel-format choice.
#include "platform/pixelFormat.h"

namespace {

constexpr U32 MaxFormatsConsidered = 256;
constexpr U32 AlphaBufferBits = 8;

// Every wanted flag must be present, but extra ones do no harm: a wanted 0x25 (window, OpenGL,
// double buffer) also accepts 0x27, a stereo format.
bool isCandidate(const PixelFormatDescriptor& format, U32 wantedFlags) {
    return !(format.flags & PixelFormatDescriptor::Generic) &&
           format.pixelType == PixelFormatDescriptor::Rgba &&
           (format.flags & wantedFlags) == wantedFlags;
}

enum class Comparison : U32 { Next, CandidateWins };

// One of the four values: the best keeps it when it already has the wanted value; else the
// candidate wins with the wanted value or with more.
Comparison compareValue(U8 best, U8 candidate, U8 wanted, bool largerWins) {
    if (best == wanted) {
        return Comparison::Next;
    }
    // An exact match wins even over a larger value. With 24 wanted, 32 replaces 16, 24 then
    // replaces 32, and nothing replaces 24.
    if (candidate == wanted || (largerWins && candidate > best)) {
        return Comparison::CandidateWins;
    }
    return Comparison::Next;
}

// The values are tried in the order colour, depth, stencil, alpha, and the first one the candidate
// wins decides. A value where the candidate is worse is passed over like a tie: with 32 colour and
// 24 depth bits wanted, 16/24 beats 32/16 on depth.
bool beatsBest(const PixelFormatDescriptor& candidate, const PixelFormatDescriptor& best,
               const PixelFormatDescriptor& wanted) {
    struct Value {
        U8 best;
        U8 candidate;
        U8 wanted;
        bool largerWins;
    };
    const Value values[] = {
        {best.colorBits, candidate.colorBits, wanted.colorBits, true},
        {best.depthBits, candidate.depthBits, wanted.depthBits, true},
        // More stencil bits only count when any are wanted.
        {best.stencilBits, candidate.stencilBits, wanted.stencilBits, wanted.stencilBits > 0},
        {best.alphaBits, candidate.alphaBits, wanted.alphaBits, true},
    };
    for (const Value& value : values) {
        if (compareValue(value.best, value.candidate, value.wanted, value.largerWins) ==
            Comparison::CandidateWins) {
            return true;
        }
    }
    return false;
}

} // namespace

void describePixelFormat(PixelFormatDescriptor& descriptor, U32 colorBits, U32 depthBits,
                         U32 stencilBits, bool stereo, bool alphaBuffer) {
    descriptor = PixelFormatDescriptor();
    descriptor.flags = PixelFormatDescriptor::DrawToWindow | PixelFormatDescriptor::SupportOpenGL |
                       PixelFormatDescriptor::DoubleBuffer;
    if (stereo) {
        descriptor.flags |= PixelFormatDescriptor::Stereo;
    }
    // The bit counts are narrowed to a byte, so they must stay below 256.
    descriptor.colorBits = U8(colorBits);
    descriptor.depthBits = U8(depthBits);
    descriptor.stencilBits = U8(stencilBits);
    descriptor.alphaBits = alphaBuffer ? U8(AlphaBufferBits) : 0;
}

U32 choosePixelFormat(const PixelFormatSource& source, PixelFormatDescriptor& wanted) {
    const U32 count =
        source.formatCount() < MaxFormatsConsidered ? source.formatCount() : MaxFormatsConsidered;
    // Formats count from 1, which leaves 0 free to mean none found.
    U32 bestIndex = 0;
    PixelFormatDescriptor best;
    for (U32 index = 1; index <= count; ++index) {
        PixelFormatDescriptor candidate;
        if (!source.describeFormat(index, candidate) || !isCandidate(candidate, wanted.flags)) {
            continue;
        }
        // The first candidate is taken without a comparison, since best holds only defaults until
        // then. An identical format never wins, so the lower index stays.
        if (bestIndex == 0 || beatsBest(candidate, best, wanted)) {
            best = candidate;
            bestIndex = index;
        }
    }
    // The comparisons above read wanted, so it is overwritten only after the loop; without a
    // candidate it keeps the request.
    if (bestIndex != 0) {
        wanted = best;
    }
    return bestIndex;
}
