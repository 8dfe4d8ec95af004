// The sample world's catalogue: one line per item that the catalogue scripts turn into
// catalogue items, on the server and on every client alike, in this order.
#include "avatarContent.h"

namespace AvatarContent {

namespace {

struct Item {
    S32 sku;
    const char* name; // what the member's actions call it
    const char* type;
    const char* drawer;
    const char* gender;
    std::string meshes;
    std::string textures;
    const char* description;
};

const Item Items[] = {
    {1001, "hat", "mesh", "hats", "n", HatMesh, "", "A green felt hat"},
    {1002, "shirt", "mesh", "shirts", "n", ShirtMesh, ShirtTexture, "A red shirt"},
};

} // namespace

bool writeCatalogue(SampleOutput& out) {
    std::string text =
        "// sku\titem\ttype\tdrawer\tgender\tmeshes\ttextures\tdescription (tab-separated)\n";
    for (const Item& item : Items) {
        text += std::to_string(item.sku) + "\t" + item.name + "\t" + item.type + "\t" +
                item.drawer + "\t" + item.gender + "\t" + item.meshes + "\t" + item.textures +
                "\t" + item.description + "\n";
    }
    return out.writeFile("common/art/catalogue/catalogue.txt", text);
}

} // namespace AvatarContent
