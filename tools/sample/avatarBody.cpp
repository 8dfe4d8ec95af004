// The sample avatar's shapes: the base shape with the skeleton, the body parts (head,
// torso, arms, legs) and the catalogue items worn over them (a hat, a shirt), each a part
// shape of one skinned object, and the textures their materials name.
#include "avatarContent.h"

#include "content/shapeFiles.h"

#include <functional>
#include <vector>

namespace AvatarContent {

namespace {

using AvatarParts::SkinBuilder;

// Builds the avatar from boxes and prisms, each tied to one named bone, and writes the shapes and
// their textures. writeBody first writes the base shape, then runs each entry of Parts through a
// builder into a part shape, and last paints the entries of Textures. Part shapes name their
// materials as text, so those names have to agree between the two tables. Base and parts share
// these bounds, which are wider than the body alone: the shirt's sleeves reach x = 0.31, inside
// 0.35.
const Box3F Bounds(Point3F(-0.35f, -0.3f, 0.0f), Point3F(0.35f, 0.3f, 2.35f));

// A box of the left side (x < 0) and its mirror image on the right.
void addMirrored(SkinBuilder& mesh, const std::string& leftBone, const std::string& rightBone,
                 const Point3F& lo, const Point3F& hi, U32 material) {
    mesh.addBox(leftBone, lo, hi, material);
    // Negating x swaps the ends, so the low corner takes -hi.x: x from -0.3 to -0.2 becomes 0.2 to
    // 0.3.
    mesh.addBox(rightBone, Point3F(-hi.x, lo.y, lo.z), Point3F(-lo.x, hi.y, hi.z), material);
}

// The enum values here and in the other build functions are positions in the part's material list
// in Parts, so both must keep the same order: Hair is 1, as "hair" is there.
void buildHead(SkinBuilder& mesh) {
    enum : U32 { Skin, Hair, Eye };
    mesh.addBox("Bip01 Neck", {-0.05f, -0.05f, 1.7f}, {0.05f, 0.05f, 1.86f}, Skin);
    mesh.addBox("Bip01 Head", {-0.12f, -0.13f, 1.85f}, {0.12f, 0.13f, 2.1f}, Skin);
    // The hair boxes stand 0.01 outside the head at the sides and back, so their faces don't
    // coincide with the skin's.
    mesh.addBox("Bip01 Head", {-0.13f, -0.14f, 2.06f}, {0.13f, 0.1f, 2.15f}, Hair);
    mesh.addBox("Bip01 Head", {-0.13f, -0.14f, 1.9f}, {0.13f, -0.1f, 2.06f}, Hair);
    // The eyes start on the head's front face at y = 0.13 and stand out by 0.005.
    mesh.addBox("Bip01 Head", {0.035f, 0.13f, 1.98f}, {0.075f, 0.135f, 2.02f}, Eye);
    mesh.addBox("Bip01 Head", {-0.075f, 0.13f, 1.98f}, {-0.035f, 0.135f, 2.02f}, Eye);
}

void buildTorso(SkinBuilder& mesh) {
    enum : U32 { Undershirt };
    // The box starts at z = 1.05, below the top of the pants at 1.08, so the overlap hides the
    // waist seam.
    mesh.addBox("Bip01 Spine1", {-0.19f, -0.1f, 1.05f}, {0.19f, 0.1f, 1.4f}, Undershirt);
    mesh.addBox("Bip01 Spine2", {-0.21f, -0.11f, 1.4f}, {0.21f, 0.11f, 1.72f}, Undershirt);
}

void buildArms(SkinBuilder& mesh) {
    enum : U32 { Skin };
    addMirrored(mesh, "Bip01 L UpperArm", "Bip01 R UpperArm", {-0.3f, -0.05f, 1.4f},
                {-0.2f, 0.05f, 1.72f}, Skin);
    addMirrored(mesh, "Bip01 L Forearm", "Bip01 R Forearm", {-0.29f, -0.045f, 1.12f},
                {-0.21f, 0.045f, 1.4f}, Skin);
    // The hands follow different bones: the left one moves with its forearm, the right one with
    // "Bip01 Hand".
    addMirrored(mesh, "Bip01 L Forearm", "Bip01 Hand", {-0.285f, -0.04f, 1.0f},
                {-0.215f, 0.05f, 1.12f}, Skin);
}

void buildLegs(SkinBuilder& mesh) {
    enum : U32 { Pants, Shoes };
    mesh.addBox("Bip01 Pelvis", {-0.2f, -0.1f, 0.9f}, {0.2f, 0.1f, 1.08f}, Pants);
    // The thighs reach up to 0.97, into the pelvis box that starts at 0.9, which helps cover the
    // hip when a leg swings.
    addMirrored(mesh, "Bip01 L Thigh", "Bip01 R Thigh", {-0.2f, -0.08f, 0.5f},
                {-0.04f, 0.08f, 0.97f}, Pants);
    addMirrored(mesh, "Bip01 L Calf", "Bip01 R Calf", {-0.19f, -0.07f, 0.08f},
                {-0.05f, 0.07f, 0.5f}, Pants);
    // The shoes hang on the calf bones and reach forward to y = 0.2, past the shin's 0.07.
    addMirrored(mesh, "Bip01 L Calf", "Bip01 R Calf", {-0.19f, -0.08f, 0.0f},
                {-0.05f, 0.2f, 0.08f}, Shoes);
}

// A crown over the hair and a brim around it.
void buildHat(SkinBuilder& mesh) {
    enum : U32 { Felt };
    mesh.addPrism("Bip01 Head", {0.0f, -0.02f, 2.1f}, 0.19f, 0.2f, 12, Felt);
    mesh.addPrism("Bip01 Head", {0.0f, -0.02f, 2.09f}, 0.27f, 0.025f, 16, Felt);
}

// Just over the torso and the upper arms.
void buildShirt(SkinBuilder& mesh) {
    enum : U32 { Cloth };
    // Each shirt box is a little larger than the body box beneath it, here 0.2 against 0.19 in x,
    // so the undershirt doesn't show through.
    mesh.addBox("Bip01 Spine1", {-0.2f, -0.11f, 1.03f}, {0.2f, 0.11f, 1.4f}, Cloth);
    mesh.addBox("Bip01 Spine2", {-0.225f, -0.125f, 1.4f}, {0.225f, 0.125f, 1.74f}, Cloth);
    // The sleeves end at z = 1.5 while the upper arms go down to 1.4, leaving skin visible below
    // them.
    addMirrored(mesh, "Bip01 L UpperArm", "Bip01 R UpperArm", {-0.31f, -0.06f, 1.5f},
                {-0.19f, 0.06f, 1.74f}, Cloth);
}

struct Part {
    const char* file;
    const char* object;
    std::vector<std::string> materials;
    std::function<void(SkinBuilder&)> build;
};

const Part Parts[] = {
    {"head", "head", {"skin", "hair", "eye"}, buildHead},
    {"torso", "torso", {"undershirt"}, buildTorso},
    {"arms", "arms", {"skin"}, buildArms},
    {"legs", "legs", {"pants", "shoes"}, buildLegs},
    {"hat", HatMesh.c_str(), {"hat"}, buildHat},
    {"shirt", ShirtMesh.c_str(), {"base.shirt"}, buildShirt},
};

struct Texture {
    const char* name;
    U8 red, green, blue;
};

// "red.shirt" is the catalogue shirt's own texture, shown in place of "base.shirt".
const Texture Textures[] = {
    {"skin", 222, 170, 130}, {"hair", 90, 60, 30},      {"eye", 30, 30, 40},
    {"undershirt", 200, 200, 190}, {"pants", 50, 60, 110}, {"shoes", 40, 30, 25},
    {"hat", 30, 150, 70},    {"base.shirt", 235, 235, 235}, {"red.shirt", 190, 30, 40},
};

} // namespace

bool writeBody(SampleOutput& out) {
    if (!out.writeFile(Folder + "avatar.dts",
                       ShapeFiles::buildShapeFile(AvatarParts::baseShape(skeleton(), Bounds)))) {
        return false;
    }
    for (const Part& part : Parts) {
        // A new builder for each part keeps the boxes of one part out of the next.
        SkinBuilder mesh(skeleton());
        part.build(mesh);
        const ShapeFiles::ShapeDescription shape = AvatarParts::partShape(
            skeleton(), Bounds, part.object, mesh.buildSkinned(), part.materials);
        // A failed write ends the run at once; files written before it are left in place.
        if (!out.writeFile(Folder + "parts/" + part.file + ".dts",
                           ShapeFiles::buildShapeFile(shape))) {
            return false;
        }
    }
    for (const Texture& texture : Textures) {
        if (!writeSolidPicture(out, Folder + texture.name + ".png", texture.red, texture.green,
                               texture.blue)) {
            return false;
        }
    }
    return true;
}

} // namespace AvatarContent
