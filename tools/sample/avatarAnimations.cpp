// The sample avatar's animations: the move set written once per gender and genre ("mh":
// male, genre h), the seated pose and standing up from it, twelve idle variants in one
// file, and a wave, with the sequence list that names them for the avatar datablock.
#include "avatarContent.h"

#include "content/avatarClips.h"

#include <vector>

namespace AvatarContent {

namespace {

using AvatarClips::Clip;
using AvatarClips::Move;
using AvatarClips::Turn;

const Point3F AboutX(1, 0, 0);
const Point3F AboutY(0, 1, 0);
const Point3F AboutZ(0, 0, 1);
// The pelvis's rest offset.
const Point3F Standing(0, 0, 1.0f);

// Idle standing: the chest breathes, the arms hang a little away from the body.
Clip root() {
    return {"root", 2.0f, 3, true,
            {{"Bip01 Spine1", AboutX, {0, 2, 0}},
             {"Bip01 L UpperArm", AboutY, {-3, -5, -3}},
             {"Bip01 R UpperArm", AboutY, {3, 5, 3}}},
            {}, Point3F()};
}

// Legs and arms swinging in opposition, 4 units a second forward.
Clip run() {
    return {"run", 0.6f, 4, true,
            {{"Bip01 Spine", AboutX, {5, 5, 5, 5}},
             {"Bip01 L Thigh", AboutX, {-35, 0, 35, 0}},
             {"Bip01 R Thigh", AboutX, {35, 0, -35, 0}},
             {"Bip01 L Calf", AboutX, {5, 45, 10, 20}},
             {"Bip01 R Calf", AboutX, {10, 20, 5, 45}},
             {"Bip01 L UpperArm", AboutX, {30, 0, -30, 0}},
             {"Bip01 R UpperArm", AboutX, {-30, 0, 30, 0}},
             {"Bip01 L Forearm", AboutX, {-30, -30, -30, -30}},
             {"Bip01 R Forearm", AboutX, {-30, -30, -30, -30}}},
            {}, Point3F(0, 4, 0)};
}

Clip back() {
    return {"back", 0.7f, 4, true,
            {{"Bip01 L Thigh", AboutX, {25, 0, -25, 0}},
             {"Bip01 R Thigh", AboutX, {-25, 0, 25, 0}},
             {"Bip01 L Calf", AboutX, {10, 35, 5, 15}},
             {"Bip01 R Calf", AboutX, {5, 15, 10, 35}},
             {"Bip01 L UpperArm", AboutX, {-15, 0, 15, 0}},
             {"Bip01 R UpperArm", AboutX, {15, 0, -15, 0}}},
            {}, Point3F(0, -3, 0)};
}

// Stepping to the avatar's left.
Clip side() {
    return {"side", 0.6f, 4, true,
            {{"Bip01 L Thigh", AboutY, {-25, -5, 0, -5}},
             {"Bip01 R Thigh", AboutY, {0, -5, -20, -5}}},
            {}, Point3F(-3, 0, 0)};
}

Clip fall() {
    return {"fall", 1.0f, 2, true,
            {{"Bip01 L UpperArm", AboutY, {-70, -80}},
             {"Bip01 R UpperArm", AboutY, {70, 80}},
             {"Bip01 L Thigh", AboutX, {-15, -20}},
             {"Bip01 R Thigh", AboutX, {-10, -15}},
             {"Bip01 L Calf", AboutX, {25, 30}},
             {"Bip01 R Calf", AboutX, {20, 25}}},
            {}, Point3F()};
}

// Crouched at the start, stretching upward.
Clip jump(const char* name) {
    return {name, 0.5f, 3, false,
            {{"Bip01 L Thigh", AboutX, {-40, -20, -10}},
             {"Bip01 R Thigh", AboutX, {-40, -20, -10}},
             {"Bip01 L Calf", AboutX, {60, 20, 10}},
             {"Bip01 R Calf", AboutX, {60, 20, 10}},
             {"Bip01 L UpperArm", AboutY, {-30, -60, -40}},
             {"Bip01 R UpperArm", AboutY, {30, 60, 40}}},
            {{"Bip01 Pelvis", {{0, 0, 0.8f}, {0, 0, 0.95f}, Standing}}},
            Point3F()};
}

// Knees giving way and coming up again.
Clip land() {
    return {"land", 0.4f, 3, false,
            {{"Bip01 L Thigh", AboutX, {-10, -45, -20}},
             {"Bip01 R Thigh", AboutX, {-10, -45, -20}},
             {"Bip01 L Calf", AboutX, {10, 70, 30}},
             {"Bip01 R Calf", AboutX, {10, 70, 30}}},
            {{"Bip01 Pelvis", {Standing, {0, 0, 0.72f}, {0, 0, 0.9f}}}},
            Point3F()};
}

// From standing (reversed: from seated) to sitting on a seat 0.5 high behind the feet:
// the pelvis goes back and down, the thighs come level and the shins stay upright.
Clip seated(const char* name, bool reversed) {
    std::vector<Point3F> pelvis = {Standing, {0, -0.25f, 0.75f}, {0, -0.45f, 0.55f}};
    std::vector<F32> thigh = {0, -45, -90};
    std::vector<F32> calf = {0, 45, 90};
    std::vector<F32> arm = {0, -10, -20};
    std::vector<F32> forearm = {0, -20, -40};
    if (reversed) {
        for (auto* keys : {&thigh, &calf, &arm, &forearm}) {
            std::swap((*keys)[0], (*keys)[2]);
        }
        std::swap(pelvis[0], pelvis[2]);
    }
    return {name, 0.6f, 3, false,
            {{"Bip01 L Thigh", AboutX, thigh},
             {"Bip01 R Thigh", AboutX, thigh},
             {"Bip01 L Calf", AboutX, calf},
             {"Bip01 R Calf", AboutX, calf},
             {"Bip01 L UpperArm", AboutX, arm},
             {"Bip01 R UpperArm", AboutX, arm},
             {"Bip01 L Forearm", AboutX, forearm},
             {"Bip01 R Forearm", AboutX, forearm}},
            {{"Bip01 Pelvis", pelvis}},
            Point3F()};
}

// idl1a to idl3d: a look about, a sway of the body, an arm or a nod.
std::vector<Clip> idles() {
    struct Variant {
        const char* bone;
        Point3F axis;
        F32 degrees;
    };
    const Variant variants[3][4] = {
        {{"Bip01 Head", AboutZ, 20},
         {"Bip01 Head", AboutZ, -20},
         {"Bip01 Head", AboutZ, 10},
         {"Bip01 Head", AboutZ, -10}},
        {{"Bip01 Spine", AboutY, 4},
         {"Bip01 Spine", AboutY, -4},
         {"Bip01 Spine1", AboutX, 5},
         {"Bip01 Spine1", AboutX, -3}},
        {{"Bip01 L UpperArm", AboutX, -20},
         {"Bip01 R UpperArm", AboutX, -20},
         {"Bip01 Head", AboutX, 10},
         {"Bip01 Head", AboutX, -10}},
    };
    std::vector<Clip> clips;
    for (U32 row = 0; row < 3; ++row) {
        for (U32 letter = 0; letter < 4; ++letter) {
            const Variant& v = variants[row][letter];
            const std::string name =
                std::string("idl") + char('1' + row) + char('a' + letter);
            clips.push_back({name, 3.0f, 3, true, {{v.bone, v.axis, {0, v.degrees, 0}}}, {},
                             Point3F()});
        }
    }
    return clips;
}

// The right arm raised high, its forearm waving.
Clip wave() {
    return {"wave", 2.0f, 6, false,
            {{"Bip01 R UpperArm", AboutY, {0, 150, 150, 150, 150, 0}},
             {"Bip01 R Forearm", AboutY, {0, 20, -20, 20, -20, 0}}},
            {}, Point3F()};
}

// The datablock's gender and genre: "!g" entries expand to these files.
const std::string MoveSetPrefix = "mh";
const std::string GenderPrefix = "m";

bool writeClips(SampleOutput& out, const std::string& file, const std::vector<Clip>& clips) {
    return out.writeFile(Folder + file,
                         ShapeFiles::buildSequenceFile(AvatarClips::sequenceFile(skeleton(), clips)));
}

} // namespace

bool writeAnimations(SampleOutput& out) {
    // In the order of the avatar's move table.
    const std::vector<Clip> moves = {root(), run(),        back(), side(), fall(),
                                     jump("jump"), jump("standjump"), land()};
    std::string list;
    for (const Clip& move : moves) {
        if (!writeClips(out, MoveSetPrefix + move.name + ".dsq", {move})) {
            return false;
        }
        list += "!g" + move.name + "\n";
    }
    if (!writeClips(out, "sitting.dsq", {seated("Sitting", false)}) ||
        !writeClips(out, "stand.dsq", {seated("stand", true)}) ||
        !writeClips(out, "idles.dsq", idles()) ||
        !writeClips(out, GenderPrefix + "wave.dsq", {wave()})) {
        return false;
    }
    list += Folder + "sitting.dsq Sitting\n";
    list += Folder + "stand.dsq stand\n";
    list += Folder + "idles.dsq\n";
    list += "!wave\n";
    return out.writeFile(Folder + "avatar.sequences.seq", list);
}

} // namespace AvatarContent
