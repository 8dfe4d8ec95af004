// The sample world's avatar: its skeleton, and the writing of its parts, animations,
// catalogue items and seat.
#include "avatarContent.h"

#include "content/interiorFiles.h"

namespace AvatarContent {

// A figure a little over 2 units tall standing on z = 0 and facing +y (its left is -x),
// its pelvis 1 unit up. The spine, neck, head and right-arm bones carry the names the avatar code looks
// for; "eye" is the first-person view point.
const AvatarParts::Skeleton& skeleton() {
    static const AvatarParts::Skeleton bones = {
        {"Bip01 Pelvis", -1, {0, 0, 1.0f}},
        {"Bip01 Spine", 0, {0, 0, 0.1f}},
        {"Bip01 Spine1", 1, {0, 0, 0.2f}},
        {"Bip01 Spine2", 2, {0, 0, 0.2f}},
        {"Bip01 Neck", 3, {0, 0, 0.25f}},
        {"Bip01 Head", 4, {0, 0, 0.1f}},
        {"eye", 5, {0, 0.1f, 0.15f}},
        {"Bip01 L Thigh", 0, {-0.12f, 0, -0.05f}},
        {"Bip01 L Calf", 7, {0, 0, -0.45f}},
        {"Bip01 R Thigh", 0, {0.12f, 0, -0.05f}},
        {"Bip01 R Calf", 9, {0, 0, -0.45f}},
        {"Bip01 L UpperArm", 3, {-0.25f, 0, 0.2f}},
        {"Bip01 L Forearm", 11, {0, 0, -0.3f}},
        {"Bip01 R Clavicle", 3, {0.1f, 0, 0.2f}},
        {"Bip01 R UpperArm", 13, {0.15f, 0, 0}},
        {"Bip01 R Forearm", 14, {0, 0, -0.3f}},
        {"Bip01 Hand", 15, {0, 0, -0.3f}},
    };
    return bones;
}

bool writeSolidPicture(SampleOutput& out, const std::string& path, U8 red, U8 green, U8 blue) {
    InteriorFiles::Picture picture;
    picture.solid = true;
    picture.color = ColorI(red, green, blue);
    return out.writeFile(path, InteriorFiles::pngOf(picture));
}

} // namespace AvatarContent

bool writeAvatarContent(SampleOutput& out) {
    return AvatarContent::writeBody(out) && AvatarContent::writeAnimations(out) &&
           AvatarContent::writeCatalogue(out) && AvatarContent::writeSeat(out);
}
