// The sample world's props: a conifer, a bench and a crate, each with its detail levels and
// one convex collision hull, and their bark, leaf and wood textures beside them.
#include "groundContent.h"

#include "content/meshBuilder.h"
#include "content/pictureBytes.h"
#include "content/pictureFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace Ground {

namespace {

using MeshBuilder::Solid;
using MeshBuilder::Surface;

// The patterns are fitted to this side: plank() repeats its gaps every 32 rows, four times in 128,
// and the noise cells below divide it evenly. Another side needs those numbers checked again, or
// the textures show a seam where they repeat.
constexpr U32 TextureSide = 128;
constexpr U32 Wrap = 0x3; // the texture repeats in s and t

// The names passed here match the names writeProps gives the .png files beside the shapes, so a
// rename has to be made in both places.
ShapeFiles::Material material(const char* name) {
    ShapeFiles::Material m;
    m.name = name;
    m.flags = Wrap;
    return m;
}

// A tree of the given roundness (sides of its trunk and crowns) and crown count.
std::vector<Surface> treeSurfaces(U32 sides, U32 crowns) {
    Solid leaves;
    // The three tables are read by crown, lowest first, so crowns may be at most 3.
    const F32 heights[3] = {1.4f, 2.5f, 3.5f};
    const F32 radii[3] = {1.7f, 1.3f, 0.9f};
    const F32 tall[3] = {2.4f, 2.1f, 1.9f};
    for (U32 i = 0; i < crowns; ++i) {
        // A lone crown stands in for all three: from 1.4 with height 4.0 it reaches 5.4, the same
        // top as the third crown at 3.5 + 1.9. The tree so keeps its height when the details
        // change.
        const F32 height = crowns == 1 ? 4.0f : tall[i];
        MeshBuilder::append(
            leaves, MeshBuilder::cone(Point3F(0, 0, heights[i]), radii[i], height, sides, 0.8f));
    }
    // The leading 0 and 1 follow the order of the materials in tree(), bark and then leaves.
    return {{0, MeshBuilder::cylinder(Point3F(0, 0, 0), 0.22f, 2.2f, sides, 1.0f)}, {1, leaves}};
}

MeshBuilder::Prop tree() {
    MeshBuilder::Prop prop;
    prop.materials = {material("bark"), material("leaves")};
    prop.details = {{200, treeSurfaces(12, 3)}, {60, treeSurfaces(6, 3)}, {16, treeSurfaces(4, 1)}};
    // The hull follows the trunk, a little wider than its 0.22 radius. It ends at 3.0, so the
    // crowns above that and around it are not part of it.
    prop.collision = MeshBuilder::cylinder(Point3F(0, 0, 0), 0.3f, 3.0f, 8, 1.0f);
    return prop;
}

// Joins the boxes into one solid, so that a detail needs a single surface with a single material.
Solid boxes(const std::vector<Box3F>& parts) {
    Solid all;
    for (const Box3F& part : parts) {
        MeshBuilder::append(all, MeshBuilder::box(part, 1.0f));
    }
    return all;
}

MeshBuilder::Prop bench() {
    const Box3F seat({-0.9f, -0.22f, 0.42f}, {0.9f, 0.22f, 0.48f});
    const Box3F back({-0.9f, 0.18f, 0.52f}, {0.9f, 0.24f, 0.9f});
    std::vector<Box3F> fine = {seat, back};
    // Each x and y is the low corner of a leg 0.06 wide. The legs span -0.8..-0.74 and 0.74..0.8,
    // symmetric about the middle, and end at 0.42, the underside of the seat.
    for (F32 x : {-0.8f, 0.74f}) {
        for (F32 y : {-0.19f, 0.13f}) {
            fine.push_back(Box3F({x, y, 0.0f}, {x + 0.06f, y + 0.06f, 0.42f}));
        }
    }
    // Two short posts above the rear legs close the gap between the seat's top at 0.48 and the
    // back's lower edge at 0.52.
    fine.push_back(Box3F({-0.8f, 0.13f, 0.48f}, {-0.74f, 0.19f, 0.52f}));
    fine.push_back(Box3F({0.74f, 0.13f, 0.48f}, {0.8f, 0.19f, 0.52f}));
    // From afar each pair of legs becomes one slab and the posts are dropped, which leaves four
    // boxes of the eight.
    const std::vector<Box3F> coarse = {seat, back,
                                       Box3F({-0.8f, -0.19f, 0.0f}, {-0.74f, 0.19f, 0.42f}),
                                       Box3F({0.74f, -0.19f, 0.0f}, {0.8f, 0.19f, 0.42f})};
    MeshBuilder::Prop prop;
    prop.materials = {material("wood")};
    prop.details = {{100, {{0, boxes(fine)}}}, {20, {{0, boxes(coarse)}}}};
    // One convex box cannot follow both seat and back. It fills the space under the seat and stops
    // at 0.5, so the upper part of the back lies outside it.
    prop.collision = MeshBuilder::box(Box3F({-0.9f, -0.22f, 0.0f}, {0.9f, 0.24f, 0.5f}), 1.0f);
    return prop;
}

MeshBuilder::Prop crate() {
    const Box3F body({-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f});
    // Corner posts standing a little proud of the sides.
    std::vector<Box3F> fine = {body};
    // The posts span -0.53..-0.43 and 0.43..0.53, which puts them 0.03 outside the body's sides at
    // 0.5.
    for (F32 x : {-0.53f, 0.43f}) {
        for (F32 y : {-0.53f, 0.43f}) {
            fine.push_back(Box3F({x, y, 0.0f}, {x + 0.1f, y + 0.1f, 1.0f}));
        }
    }
    MeshBuilder::Prop prop;
    prop.materials = {material("crate")};
    prop.details = {{64, {{0, boxes(fine)}}}, {12, {{0, MeshBuilder::box(body, 1.0f)}}}};
    // The hull is the plain body, so the posts' extra 0.03 does not count for collision.
    prop.collision = MeshBuilder::box(body, 1.0f);
    return prop;
}

GBitmap texture(const std::function<ColorI(U32, U32)>& colorAt) {
    return PictureFiles::paint(TextureSide, TextureSide, GBitmap::RGB, colorAt);
}

// A larger divisor stretches the pattern along that axis. The period counts cells after the
// division: 128 pixels / 32 gives 4 cells, so a period of 4 meets itself at the picture's edge.
F32 noise(U32 x, U32 y, F32 sx, F32 sy, U32 period, U32 seed) {
    return PictureFiles::fractalNoise(x / sx, y / sy, period, 3, seed);
}

// Planks along x, a dark gap every quarter of the picture.
ColorI plank(U32 x, U32 y, const ColorI& dark, const ColorI& light, U32 seed) {
    const F32 grain = noise(x, y, 32.0f, 4.0f, 4, seed);
    const ColorI wood = PictureFiles::mixColors(dark, light, grain);
    return y % 32 < 2 ? PictureFiles::mixColors(wood, ColorI(30, 20, 10), 0.7f) : wood;
}

ColorI crateBoard(U32 x, U32 y) {
    // The distance to the nearest border: at x = 118, y = 60 it is 127 - 118 = 9, which is below
    // 10 and so belongs to the darker frame.
    const U32 edge = std::min(std::min(x, TextureSide - 1 - x), std::min(y, TextureSide - 1 - y));
    const ColorI face = plank(x, y, {130, 90, 50}, {176, 128, 76}, 103);
    return edge < 10 ? PictureFiles::mixColors(face, ColorI(90, 60, 30), 0.5f) : face;
}

bool writeShape(SampleOutput& out, const char* name, const MeshBuilder::Prop& prop) {
    return out.writeFile(std::string(ShapeFolder) + "/" + name + ".dts",
                         ShapeFiles::buildShapeFile(MeshBuilder::propShape(prop)));
}

bool writeTexture(SampleOutput& out, const char* name, const GBitmap& picture) {
    const std::string bytes = PictureBytes::pngOf(picture);
    // Empty bytes mean the encoding failed, and the test comes first so that no empty file is
    // written.
    return !bytes.empty() && out.writeFile(std::string(ShapeFolder) + "/" + name + ".png", bytes);
}

} // namespace

bool writeProps(SampleOutput& out) {
    const GBitmap bark = texture([](U32 x, U32 y) {
        // The divisors are the reverse of a plank's, so the streaks run along y, eight times as
        // long as they are wide.
        const F32 streak = noise(x, y, 4.0f, 32.0f, 4, 91);
        return PictureFiles::mixColors({62, 40, 24}, {120, 84, 52}, streak);
    });
    const GBitmap leaves = texture([](U32 x, U32 y) {
        const F32 n = noise(x, y, 8.0f, 8.0f, 16, 92);
        return PictureFiles::mixColors({24, 64, 28}, {70, 124, 52}, n);
    });
    const GBitmap wood = texture([](U32 x, U32 y) {
        return plank(x, y, {110, 72, 40}, {160, 112, 66}, 93);
    });
    const GBitmap board = texture(crateBoard);
    // The chain stops at the first failure, and files written before it are not removed here.
    return writeShape(out, "tree", tree()) && writeShape(out, "bench", bench()) &&
           writeShape(out, "crate", crate()) && writeTexture(out, "bark", bark) &&
           writeTexture(out, "leaves", leaves) && writeTexture(out, "wood", wood) &&
           writeTexture(out, "crate", board);
}

} // namespace Ground
