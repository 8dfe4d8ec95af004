// The pieces of the sample world's avatar content, each written by its own file: the body
// and catalogue-item part shapes, the animations and their list, the catalogue data and
// the seat.
#pragma once

#include "content/avatarParts.h"
#include "sampleContent.h"

#include <string>

namespace AvatarContent {

// Where the avatar's files go; the base shape and the sequence files lie in the folder,
// the part shapes in its "parts" folder.
const std::string Folder = "common/art/avatar/";

// The catalogue items' mesh objects on the avatar, and the shirt's own texture (shown in
// place of the shirt material "base.shirt").
const std::string HatMesh = "hat";
const std::string ShirtMesh = "shirt";
const std::string ShirtTexture = "red.shirt";

// The skeleton every avatar shape and sequence file shares.
const AvatarParts::Skeleton& skeleton();

bool writeBody(SampleOutput& out);       // base shape, body parts, catalogue items, textures
bool writeAnimations(SampleOutput& out); // ".dsq" files and the sequence list
bool writeCatalogue(SampleOutput& out);  // the catalogue data the scripts load
bool writeSeat(SampleOutput& out);       // the seat and the seat marker's shape

// A picture of one colour, 8 x 8.
bool writeSolidPicture(SampleOutput& out, const std::string& path, U8 red, U8 green, U8 blue);

} // namespace AvatarContent
