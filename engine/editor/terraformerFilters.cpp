// Terraformer: the operations that reshape registers (scaling, smoothing, curves, blends,
// turbulence, erosion) and the 0..1 masks derived from them. A source and a destination may
// be the same register: operations that read neighbours work in scratch copies first.
#include "editor/terraformer.h"

#include "math/mFilterCurve.h"
#include "math/mScalar.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Turns height registers into new ones, or into masks of weights. An operation typically looks its
// registers up by number, measures the source with minMax and treats heights as a share of that
// range, so cells may be in any unit. Cell-by-cell work goes straight into the destination; work
// that looks at other cells is built in the object's shared scratch grids and copied over at the
// end. Masks made from noise, height, slope or water finish with applyMask, which multiplies what
// the destination already holds. Water level, tile size and height range must be set through
// setTerrainInfo before the calls that use them.
constexpr F32 Sqrt2 = 1.4142135f;
// A cell counts as a ridge when it differs from its neighbours' mean by this share of the
// register's range.
constexpr F32 RidgeThreshold = 0.01f;
// The diagonal neighbours in the rows above and below a cell.
const U32 DiagonalsAbove[2] = {0, 2};
const U32 DiagonalsBelow[2] = {6, 8};

// 1 / range, or 0 for a flat register, so that flat registers stay flat instead of
// turning into infinities.
F32 inverseRange(F32 minimum, F32 maximum) {
    return maximum > minimum ? 1.0f / (maximum - minimum) : 0.0f;
}

} // namespace

void Terraformer::scaleInto(const Heightfield& src, Heightfield& dst, F32 lo, F32 hi) {
    F32 minimum, maximum;
    src.minMax(minimum, maximum);
    const F32 factor = (hi - lo) * inverseRange(minimum, maximum);
    for (U32 i = 0; i < src.cellCount(); ++i) {
        dst.at(i) = lo + factor * (src.at(i) - minimum);
    }
}

// A newMin above newMax makes the factor negative and turns the heights upside down.
void Terraformer::scale(S32 src, S32 dst, F32 newMin, F32 newMax) {
    Heightfield& from = *getRegister(src);
    scaleInto(from, *getRegister(dst), newMin, newMax);
}

void Terraformer::smooth(S32 src, S32 dst, F32 factor, S32 iterations, SmoothKind kind) {
    Heightfield& from = *getRegister(src);
    Heightfield& to = *getRegister(dst);
    // Without a pass to run the destination still has to receive the source's heights.
    if (iterations <= 0) {
        to.copyFrom(from);
        return;
    }
    F32 minimum, maximum;
    from.minMax(minimum, maximum);
    // The water level is a share of the range: heights 50..250 with a level of 0.25 put the water
    // at 100. Both limits are taken from the source once and stay the same for all passes.
    const F32 waterHeight = minimum + (maximum - minimum) * mWaterLevel;
    const F32 ridge = RidgeThreshold * (maximum - minimum);
    const F32 a = Math::clampUnit(factor);
    // Two scratch grids take turns, so a pass reads only heights from before it and no cell sees a
    // neighbour that is already smoothed.
    Heightfield* current = getScratch(0);
    Heightfield* next = getScratch(1);
    current->copyFrom(from);
    for (S32 pass = 0; pass < iterations; ++pass) {
        for (U32 i = 0; i < current->cellCount(); ++i) {
            F32 n[Heightfield::NeighbourCount];
            current->block(i, n);
            const F32 edges = n[1] + n[3] + n[5] + n[7];
            const F32 corners = n[0] + n[2] + n[6] + n[8];
            const F32 cell = n[Heightfield::Centre];
            bool replace = true;
            if (kind == SmoothKind::Water) {
                replace = cell <= waterHeight;
            } else if (kind == SmoothKind::Ridges) {
                // The difference counts in both directions, so pits are smoothed as well as peaks.
                // With a range of 0..200 the limit is 2, and a cell of 10 whose eight neighbours
                // average 13 is replaced.
                replace = std::fabs((edges + corners) / 8.0f - cell) > ridge;
            }
            // The weights add up to 1 (4a/6 + 4a/12 + 1 - a), so level ground keeps its height.
            // Edge neighbours weigh twice as much as corners, and at a = 1 the cell's own height
            // no longer counts.
            next->at(i) = replace ? a / 6.0f * edges + a / 12.0f * corners + (1.0f - a) * cell
                                  : cell;
        }
        // After the swap the newest heights are in current, which is why the copy after the loop
        // is right for odd and even pass counts.
        std::swap(current, next);
    }
    to.copyFrom(*current);
}

void Terraformer::filter(S32 src, S32 dst, const FilterCurve& curve) {
    Heightfield& from = *getRegister(src);
    Heightfield& to = *getRegister(dst);
    F32 minimum, maximum;
    // The range must be read before scaleInto, which overwrites the source when both numbers name
    // the same register.
    from.minMax(minimum, maximum);
    scaleInto(from, to, 0.0f, 1.0f);
    for (U32 i = 0; i < to.cellCount(); ++i) {
        to.at(i) = curve.sample(to.at(i)) * maximum + minimum;
    }
}

void Terraformer::blend(S32 a, S32 b, S32 dst, F32 factor, const char* operation) {
    enum class Op { Add, Subtract, Max, Min, Multiply };
    const struct {
        const char* name;
        Op op;
    } ops[] = {{"subtract", Op::Subtract}, {"max", Op::Max}, {"min", Op::Min},
               {"multiply", Op::Multiply}};
    // Names are compared without regard to case; null or any text not in the table leaves the
    // operation at Add.
    Op op = Op::Add;
    for (const auto& entry : ops) {
        if (operation && stringCompareNoCase(operation, entry.name) == 0) {
            op = entry.op;
        }
    }
    Heightfield& first = *getRegister(a);
    Heightfield& second = *getRegister(b);
    Heightfield& to = *getRegister(dst);
    F32 minA, maxA, minB, maxB;
    first.minMax(minA, maxA);
    second.minMax(minB, maxB);
    const F32 n = F32(mSize);
    // Both inputs are brought to a common span before they meet. With 256-cell registers and a
    // factor of 0.25, a runs over 0..64 and b over 0..192. A flat input contributes 0 everywhere.
    const F32 scaleA = n * inverseRange(minA, maxA) * factor;
    const F32 scaleB = n * inverseRange(minB, maxB) * (1.0f - factor);
    for (U32 i = 0; i < to.cellCount(); ++i) {
        const F32 l = scaleA * (first.at(i) - minA);
        const F32 m = scaleB * (second.at(i) - minB);
        switch (op) {
        case Op::Subtract: to.at(i) = l - m; break;
        case Op::Max: to.at(i) = std::max(l, m); break;
        case Op::Min: to.at(i) = std::min(l, m); break;
        // Results are not scaled back: with spans of 64 and 192 a product can reach 12288.
        case Op::Multiply: to.at(i) = l * m; break;
        case Op::Add: to.at(i) = l + m; break;
        }
    }
}

void Terraformer::turbulence(S32 src, S32 dst, F32 factor, F32 radius) {
    Heightfield& from = *getRegister(src);
    Heightfield& to = *getRegister(dst);
    // At factor 0 the angle below would be 0 for every cell and the whole register would slide by
    // radius rows, so this case is a plain copy.
    if (factor == 0.0f || radius == 0.0f) {
        to.copyFrom(from);
        return;
    }
    Heightfield& out = *getScratch(0);
    const F32 n = F32(mSize);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            // No seed is set here; mNoise is used in the state an earlier call left it in.
            const F32 t = mNoise.turbulence(F32(x) / n, F32(y) / n);
            // The noise picks an angle, and the height is fetched from a point radius cells away
            // at that angle. The mask wraps positions past either border: row 260 becomes 4 and
            // row -3 becomes 253 in a 256-cell register.
            const U32 row = U32(S32(radius * std::cos(20.0f * factor * t) + F32(y)) & mWrapMask);
            const U32 column =
                U32(S32(radius * std::sin(20.0f * factor * t) + F32(x)) & mWrapMask);
            out.at(x, y) = from.at(column, row);
        }
    }
    to.copyFrom(out);
}

void Terraformer::erodeHydraulic(S32 src, S32 dst, S32 iterations) {
    Heightfield& from = *getRegister(src);
    Heightfield& to = *getRegister(dst);
    F32 minimum, maximum;
    from.minMax(minimum, maximum);
    if (iterations <= 0 || !(maximum > minimum)) {
        to.copyFrom(from);
        return;
    }
    const F32 inverse = inverseRange(minimum, maximum);
    Heightfield& work = *getScratch(1);
    work.copyFrom(from);
    std::vector<U32> target(work.cellCount());
    for (S32 pass = 0; pass < iterations; ++pass) {
        for (U32 i = 0; i < work.cellCount(); ++i) {
            // A cell that finds no lower diagonal neighbour stays its own target, which makes its
            // drop 0 in the second loop.
            target[i] = i;
            // Each row of diagonal neighbours starts again from no drop, so a drop in the
            // row below wins over any drop in the row above.
            for (const U32* row : {DiagonalsAbove, DiagonalsBelow}) {
                F32 best = 0.0f;
                for (U32 k = 0; k < 2; ++k) {
                    const U32 other = work.neighbour(i, row[k]);
                    const F32 drop = (work.at(i) - work.at(other)) * Sqrt2;
                    if (drop > best) {
                        best = drop;
                        target[i] = other;
                    }
                }
            }
        }
        for (U32 i = 0; i < work.cellCount(); ++i) {
            // The drop is taken again because moves earlier in this loop may have changed either
            // cell; a target that has risen to the cell's height or above receives nothing.
            const F32 drop = work.at(i) - work.at(target[i]);
            if (drop > 0.0f) {
                // High cells give up less than low ones. In a range of 0..100, a cell of 50 above
                // a target of 30 moves 20 * 0.5 * 0.1 = 1, while a cell at the maximum moves
                // nothing. What one cell loses the other gains.
                const F32 moved = drop * (1.0f - (work.at(i) - minimum) * inverse) * 0.1f;
                work.at(i) -= moved;
                work.at(target[i]) += moved;
            }
        }
    }
    to.copyFrom(work);
}

void Terraformer::erodeThermal(S32 src, S32 dst, F32 slope, F32 materialLoss, S32 iterations) {
    Heightfield& from = *getRegister(src);
    Heightfield& to = *getRegister(dst);
    if (iterations <= 0 || !(mHeightRange > 0.0f)) {
        to.copyFrom(from);
        return;
    }
    F32 minimum, maximum;
    from.minMax(minimum, maximum);
    // materialLoss is a percentage: 25 keeps 0.75 of the moved material and the rest vanishes.
    const F32 keep = 1.0f - std::min(std::max(materialLoss, 0.0f), 100.0f) * 0.01f;
    // Holding the slope to 89 degrees keeps the tangent finite and positive.
    const F32 angle = std::min(std::max(slope, 0.0f), 89.0f) * Math::DegreesToRadians;
    // The steepest stable step between cells, converted from world height to register units. A
    // slope of 45 degrees, tiles of 8, a height range of 300 and a register range of 150 give 8 /
    // 300 * 150 = 4.
    const F32 talus = std::tan(angle) * mTileSize / mHeightRange * (maximum - minimum);
    Heightfield& work = *getScratch(0);
    Heightfield& change = *getScratch(2);
    work.copyFrom(from);
    for (S32 pass = 0; pass < iterations; ++pass) {
        // Moves are collected here and added after the scan, so the order of visiting cells does
        // not influence a pass. The grid must be emptied each time or earlier moves would be
        // applied again.
        change.clear();
        for (U32 c = 0; c < work.cellCount(); ++c) {
            for (U32 k : Heightfield::Corners) {
                const U32 u = work.neighbour(c, k);
                const F32 d = work.at(u) - work.at(c);
                if (d > talus) {
                    // With a limit of 4 and a difference of 14 the higher cell loses 1.
                    const F32 moved = (d - talus) * 0.1f;
                    change.at(u) -= moved;
                    change.at(c) += moved * keep;
                }
            }
        }
        for (U32 i = 0; i < work.cellCount(); ++i) {
            work.at(i) += change.at(i);
        }
    }
    to.copyFrom(work);
}

// ---- Masks --------------------------------------------------------------------------------

void Terraformer::applyMask(Heightfield& dst, bool useMask, S32 mask) {
    if (!useMask) {
        return;
    }
    // A mask number not used before yields a zeroed register and so blanks the result. If the mask
    // is the destination itself, it has been overwritten by now and the cells are squared.
    const Heightfield& by = *getRegister(mask);
    for (U32 i = 0; i < dst.cellCount(); ++i) {
        dst.at(i) *= by.at(i);
    }
}

void Terraformer::maskFBm(S32 dst, S32 interval, F32 roughness, S32 seed,
                          const FilterCurve& curve, bool useMask, S32 mask) {
    // fractalSum takes no seed of its own, so the noise must be seeded before it runs.
    mNoise.setSeed(seed);
    Heightfield& to = *getRegister(dst);
    fractalSum(to, interval, roughness, 3);
    // The curve is looked up by a position in 0..1, so the raw sum is stretched to that span
    // first.
    scaleInto(to, to, 0.0f, 1.0f);
    for (U32 i = 0; i < to.cellCount(); ++i) {
        to.at(i) = curve.sample(to.at(i));
    }
    applyMask(to, useMask, mask);
}

// The curve sees relative height: in a register of 50..150 a cell of 75 looks up 0.25.
void Terraformer::maskHeight(S32 src, S32 dst, const FilterCurve& curve, bool useMask, S32 mask) {
    Heightfield& to = *getRegister(dst);
    scaleInto(*getRegister(src), to, 0.0f, 1.0f);
    for (U32 i = 0; i < to.cellCount(); ++i) {
        to.at(i) = curve.sample(to.at(i));
    }
    applyMask(to, useMask, mask);
}

void Terraformer::maskSlope(S32 src, S32 dst, const FilterCurve& curve, bool useMask, S32 mask) {
    Heightfield& from = *getRegister(src);
    Heightfield& out = *getScratch(0);
    F32 minimum, maximum;
    from.minMax(minimum, maximum);
    // Register units to world height, so that the slope can be compared with the tile size. A flat
    // register gives 0 and thus slope 0.
    const F32 toMetres = mHeightRange * inverseRange(minimum, maximum);
    for (U32 i = 0; i < from.cellCount(); ++i) {
        F32 n[Heightfield::NeighbourCount];
        from.block(i, n);
        const F32 cell = n[Heightfield::Centre];
        F32 s = 0.0f;
        for (U32 k : Heightfield::Edges) {
            s = std::max(s, std::fabs(n[k] - cell));
        }
        for (U32 k : Heightfield::Corners) {
            // Diagonal neighbours are farther away by the square root of 2, so their difference is
            // reduced to match the edges.
            s = std::max(s, std::fabs(n[k] - cell) * 0.70711f);
        }
        // The angle becomes a share of 90 degrees and the power pushes gentle slopes down: 45
        // degrees gives 0.5, then about 0.35.
        const F32 v = std::pow(std::atan2(s * toMetres, mTileSize) / Math::HalfPi, 1.5f);
        out.at(i) = curve.sample(v);
    }
    Heightfield& to = *getRegister(dst);
    to.copyFrom(out);
    applyMask(to, useMask, mask);
}

// Cells at or below the water level become 1, the others 0. At level 0 that leaves just the lowest
// cells.
void Terraformer::maskWater(S32 src, S32 dst, bool useMask, S32 mask) {
    Heightfield& to = *getRegister(dst);
    scaleInto(*getRegister(src), to, 0.0f, 1.0f);
    for (U32 i = 0; i < to.cellCount(); ++i) {
        to.at(i) = to.at(i) <= mWaterLevel ? 1.0f : 0.0f;
    }
    applyMask(to, useMask, mask);
}

std::vector<S32> Terraformer::registerList(const char* text) {
    std::vector<S32> numbers;
    const char* at = text ? text : "";
    while (*at) {
        while (*at == ' ' || *at == '\t' || *at == '\n') {
            ++at;
        }
        const char* start = at;
        while (*at && *at != ' ' && *at != '\t' && *at != '\n') {
            ++at;
        }
        // Trailing blanks reach this point with no characters gathered and must not add a number.
        if (at > start) {
            numbers.push_back(S32(stringToFloat(std::string(start, at).c_str())));
        }
    }
    return numbers;
}

void Terraformer::mergeMasks(const char* registers, S32 dst) {
    const std::vector<S32> numbers = registerList(registers);
    // The product is gathered outside the registers, so dst may itself be in the list. An empty
    // list clears dst.
    Heightfield& out = *getScratch(3);
    if (numbers.empty()) {
        out.clear();
    } else {
        out.copyFrom(*getRegister(numbers[0]));
        for (size_t k = 1; k < numbers.size(); ++k) {
            const Heightfield& by = *getRegister(numbers[k]);
            for (U32 i = 0; i < out.cellCount(); ++i) {
                out.at(i) *= by.at(i);
            }
        }
    }
    getRegister(dst)->copyFrom(out);
}
