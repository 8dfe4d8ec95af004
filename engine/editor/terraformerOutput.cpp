// Terraformer: what leaves or enters the registers: the terrain's heights and material
// alphas, terrain files, pictures, raw height files, the camera and the preview control.
#include "editor/terraformer.h"

#include "console/callStack.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "editor/guiTerrPreviewCtrl.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/platformString.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Carries heights, material weights and pictures between the registers and the terrain, files and
// screen. Heights are written to the block named "Terrain", while materials are painted on its
// ghost on the local client. Methods that exchange data with terrain files need 256-cell
// registers; the others follow the current register size. Pictures are stored upside down relative
// to registers, and reading flips them back. A resource acquired here is released in the same
// method, after its data has been copied. Writing new terrain heights ends by placing the camera,
// so the height tree has to be rebuilt before that.
constexpr U32 TerrainSide = TerrainFile::BlockSize;
constexpr U32 PathSize = 1024;
// Weights below this share of a square's total paint nothing.
constexpr F32 WeightThreshold = 0.15f;
// Eight pixels for each of the 256 cells of a register, which writeTestImage relies on when it
// splits a pixel position.
constexpr U32 TestImageSide = 2048;
// A camera closer than this above the ground is put TerraformerOutputLiftAboveGround over it.
constexpr F32 MinClearance = 2.0f;
constexpr F32 TerraformerOutputLiftAboveGround = 10.0f;

// An object of that name but of another type counts as missing too, so callers have just null to
// check.
TerrainBlock* findTerrain() {
    return dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
}

// The block's ghost on the local client.
TerrainBlock* clientBlockOf(TerrainBlock* block) {
    // Both ends are needed: the server side of the local connection knows the block's ghost index,
    // and the client side turns that index into an object.
    NetConnection* local = NetConnection::getLocalClientConnection();
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!block || !local || !server) {
        return nullptr;
    }
    const S32 index = local->getGhostIndex(block);
    // A negative index means the block has no ghost on this client.
    return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(server->clientGhostAt(index));
}

ShapeBase* cameraObject() {
    auto* local = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    // Null stands for a missing connection as well as for a connection without a control object.
    return local ? local->getControlObject() : nullptr;
}

// Opens a file for writing through the resource manager when the path has a folder, else
// directly; paths that leave the working folder are refused.
bool openForWrite(FileStream& stream, const char* path) {
    if (ResManager::canCreateFile(path)) {
        return ResManager::get()->createFileForWrite(stream, path, File::Write);
    }
    return ResManager::isWritablePath(path) && stream.open(path, File::Write);
}

// The blank-separated words of a text.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::string word;
    // The loop has no end condition because the terminator must be visited too: it completes the
    // last word before the break.
    for (const char* at = text ? text : ""; ; ++at) {
        if (*at == '\0' || *at == ' ' || *at == '\t' || *at == '\n') {
            if (!word.empty()) {
                out.push_back(word);
                word.clear();
            }
            if (*at == '\0') {
                break;
            }
        } else {
            word += *at;
        }
    }
    return out;
}

// Adding 0.5 rounds to the nearest step: from 0 to 20 at 0.33 gives 7.1 and so 7. The value is
// clamped first because converting an out-of-range float to an integer is undefined.
U8 channel(F32 from, F32 to, F32 u) {
    const F32 value = (1.0f - u) * from + u * to + 0.5f;
    return U8(std::min(std::max(value, 0.0f), 255.0f));
}

// The cell at (x, y) of the register with bilinear weights, clamped at the last row and
// column.
F32 bilinear(const Heightfield& field, U32 x, U32 y, F32 fx, F32 fy) {
    const U32 last = field.size() - 1;
    const U32 x1 = std::min(x + 1, last);
    const U32 y1 = std::min(y + 1, last);
    const F32 top = field.at(x, y) * (1.0f - fx) + field.at(x1, y) * fx;
    const F32 bottom = field.at(x, y1) * (1.0f - fx) + field.at(x1, y1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

} // namespace

// ---- Terrain heights ----------------------------------------------------------------------

bool Terraformer::setTerrain(S32 r) {
    TerrainBlock* block = findTerrain();
    if (!block) {
        return false;
    }
    const Heightfield& field = *getRegister(r);
    F32 minimum, maximum;
    field.minMax(minimum, maximum);
    // The lowest cell lands on the base height and the highest on base plus range. With a base of
    // 100 and a range of 300, a cell halfway up becomes 250; a flat register gives the base
    // height.
    const F32 t = maximum > minimum ? mHeightRange / (maximum - minimum) : 0.0f;
    const F32 square = F32(block->getSquareSize());
    // The shift is in world units and is converted to cells here: 16 units over squares of 8 move
    // the register by two columns.
    const F32 ox = mShiftX / square;
    const F32 oy = mShiftY / square;
    // Row and column 256 wrap onto 0 and are written last.
    for (S32 y = S32(TerrainSide); y >= 0; --y) {
        for (S32 x = 0; x <= S32(TerrainSide); ++x) {
            // The mask makes a register smaller than the terrain repeat; a 64-cell register
            // appears four times along each side.
            const U32 column = U32(S32(F32(x) + ox) & mWrapMask);
            const U32 row = U32(S32(F32(y) + oy) & mWrapMask);
            const F32 c = field.at(column, row);
            // Position 256 lands on 0, so those cells are written twice. Columns count up, so
            // column 0 keeps the value from 256; rows count down, so row 0 keeps its own value.
            block->setHeight(x & 255, y & 255, (c - minimum) * t + mBaseHeight);
        }
    }
    // The rebuild and the lighting follow the loop so that both see the finished heights.
    block->rebuildHeightTree();
    block->buildLightMap(ColorF(0.8f, 0.8f, 0.8f, 1.0f), ColorF(0.35f, 0.35f, 0.35f, 1.0f),
                         Point3F(0.5f, 0.5f, -0.5f));
    Point3F camera(0.0f, 0.0f, 0.0f);
    if (ShapeBase* object = cameraObject()) {
        object->getTransform().getColumn(3, camera);
    }
    // Passing z as 0 leaves the height to the ground check: over ground at 250 the camera ends at
    // 260. Without a camera the call just logs a warning.
    setCameraPosition(camera.x, camera.y, 0.0f);
    return true;
}

void Terraformer::terrainData(S32 r) {
    Heightfield& field = *getRegister(r);
    if (mSize != TerrainSide) {
        Con::logError("Terraformer::terrainData - invalid blocksize.");
        // The register is cleared on failure so that old heights cannot be mistaken for the
        // terrain's.
        field.clear();
        return;
    }
    TerrainBlock* block = findTerrain();
    if (!block || !block->getFile()) {
        Con::logWarning("Terraformer::terrainData - TerrainBlock 'terrain' not found.");
        field.clear();
        return;
    }
    const TerrainFile& file = *block->getFile();
    for (U32 y = 0; y < TerrainSide; ++y) {
        for (U32 x = 0; x < TerrainSide; ++x) {
            // Dividing by HeightScale takes the stored heights back to world units; they are not
            // stretched to 0..1.
            field.at(x, y) = F32(file.height(S32(x), S32(y))) / TerrainFile::HeightScale;
        }
    }
}

void Terraformer::terrainFile(S32 r, const char* name) {
    Heightfield& field = *getRegister(r);
    // Clearing comes first, so all the failures below leave a zeroed register.
    field.clear();
    if (mSize != TerrainSide) {
        Con::logError("Terraformer::terrainFile - invalid blocksize.");
        return;
    }
    ResourceObject* entry = ResManager::get()->acquire(name, false, false);
    const TerrainFile* file = entry ? dynamic_cast<const TerrainFile*>(entry->instance) : nullptr;
    if (!file) {
        Con::logError("Terraformer::terrainFile - invalid terrain file '%s'.", name ? name : "");
    } else {
        for (U32 y = 0; y < TerrainSide; ++y) {
            for (U32 x = 0; x < TerrainSide; ++x) {
                field.at(x, y) = F32(file->height(S32(x), S32(y))) / TerrainFile::HeightScale;
            }
        }
    }
    // The entry is released even when it turned out not to be a terrain file, since acquiring it
    // succeeded.
    if (entry) {
        ResManager::get()->release(entry);
    }
}

// ---- Material alphas ----------------------------------------------------------------------

bool Terraformer::setMaterials(const char* registerText, const char* materialText) {
    TerrainBlock* client = clientBlockOf(findTerrain());
    // Without a ghost or its file there is nothing to paint, and the register text is not even
    // read.
    if (!client || !client->getFile()) {
        return false;
    }
    const std::vector<S32> numbers = registerList(registerText);
    const std::vector<std::string> names = words(materialText);
    // The alpha maps are 256 x 256 and every register needs its material.
    if (mSize != TerrainSide || names.size() < numbers.size()) {
        Con::logError("Terraformer::setMaterials - needs 256 x 256 registers and a material "
                      "for each register.");
        return false;
    }
    // These pointers refer to the strings in names, which must stay unchanged while they are in
    // use.
    std::vector<const char*> distinct;
    // Maps each register to its material slot. The materials "grass rock Grass" give the slots 0,
    // 1, 0, so the first and third registers add up in one alpha map.
    std::vector<U32> slotOf;
    for (size_t k = 0; k < numbers.size(); ++k) {
        size_t slot = 0;
        while (slot < distinct.size() && stringCompareNoCase(distinct[slot], names[k].c_str())) {
            ++slot;
        }
        if (slot == distinct.size()) {
            distinct.push_back(names[k].c_str());
        }
        slotOf.push_back(U32(slot));
    }
    // The limit applies to distinct materials; more registers than that are fine when they share
    // names.
    if (distinct.size() > TerrainFile::MaterialGroups) {
        Con::logInfo("maximum number of DML Material Exceeded");
        return false;
    }
    client->setMaterialNames(U32(distinct.size()), distinct.data());
    TerrainFile& file = *client->getFile();
    // Slots without a material get a map as well, and the loop below fills it with 0 so that no
    // earlier paint shows through.
    for (U32 slot = 0; slot < TerrainFile::MaterialGroups; ++slot) {
        file.ensureAlphaMap(slot);
    }
    std::vector<Heightfield*> registers;
    for (S32 number : numbers) {
        registers.push_back(getRegister(number));
    }
    // One index serves registers and alpha maps alike, which holds because the register side was
    // checked to be 256.
    for (U32 index = 0; index < TerrainFile::SquareCount; ++index) {
        F32 w[TerrainFile::MaterialGroups] = {};
        F32 total = 0.0f;
        S32 strongest = -1;
        for (size_t k = 0; k < registers.size(); ++k) {
            const F32 c = registers[k]->at(index);
            w[slotOf[k]] += c;
            total += c;
            // Only positive cells compete, and on a tie the earlier register stays the strongest.
            if (c > 0.0f && (strongest < 0 || c > registers[size_t(strongest)]->at(index))) {
                strongest = S32(k);
            }
        }
        // A square that no register claims is given entirely to the first slot.
        if (registers.empty() || total == 0.0f) {
            w[0] = 1.0f;
            total = 1.0f;
        }
        F32 kept = 0.0f;
        for (F32& weight : w) {
            // Faint materials are dropped and the rest is stretched to fill the square. Weights
            // 0.5, 0.4 and 0.1 lose the last one, keep 0.9 and end as alphas 141, 113 and 0.
            weight = weight < WeightThreshold * total ? 0.0f : weight;
            kept += weight;
        }
        // When no weight reaches the threshold (eight equal shares) the square gets no alpha.
        const F32 f = kept > 0.0f ? 1.0f / kept : 0.0f;
        for (U32 slot = 0; slot < TerrainFile::MaterialGroups; ++slot) {
            if (file.alphaMaps[slot]) {
                file.alphaMaps[slot][index] = U8(std::min(std::max(w[slot] * f * 255.0f, 0.0f), 255.0f));
            }
        }
        // The base material is the slot of the strongest register.
        const U8 base = strongest < 0 ? 0 : U8(slotOf[size_t(strongest)]);
        // Only the index bits are replaced; the other bits of the byte stay as they were.
        file.materialIndex[index] =
            U8((file.materialIndex[index] & ~TerrainFile::MaterialIndexMask) | base);
    }
    client->rebuildHeightTree();
    client->refreshMaterialTextures();
    if (Con::getVariableBool("$terrainTestBmp", false)) {
        // One name per register, not per slot, because writeTestImage pairs pictures with
        // registers by position.
        std::vector<const char*> registerNames;
        for (U32 slot : slotOf) {
            registerNames.push_back(file.materialNames[slot]);
        }
        writeTestImage(registers, registerNames);
    }
    return true;
}

void Terraformer::writeTestImage(const std::vector<Heightfield*>& registers,
                                 const std::vector<const char*>& names) {
    // The first picture of each register's material list.
    std::vector<std::unique_ptr<GBitmap>> pictures;
    for (const char* name : names) {
        GBitmap* picture = nullptr;
        if (ResourceObject* entry = ResManager::get()->acquire(name, false, false)) {
            const auto* list = dynamic_cast<const MaterialList*>(entry->instance);
            if (list && list->size() > 0) {
                const std::string folder = entry->path ? entry->path : "";
                picture = TextureManager::loadBitmapFile(
                    (folder + "/" + list->getMaterialName(0)).c_str());
            }
            ResManager::get()->release(entry);
        }
        // A picture that could not be loaded still takes its place as null, or the later ones
        // would slip to the wrong register.
        pictures.emplace_back(picture);
    }
    // The first picture also fills pixels that no register claims, so without it no image is made.
    if (pictures.empty() || !pictures[0] || !pictures[0]->width || !pictures[0]->height) {
        return;
    }
    GBitmap image(TestImageSide, TestImageSide, false, GBitmap::RGB);
    std::vector<F32> share(registers.size());
    for (U32 y = 0; y < TestImageSide; ++y) {
        for (U32 x = 0; x < TestImageSide; ++x) {
            F32 sum = 0.0f;
            for (size_t k = 0; k < registers.size(); ++k) {
                // The upper part of the position picks the cell and the low three bits the place
                // within it: pixel 20 is cell 2 with a fraction of 0.5.
                const F32 s = bilinear(*registers[k], (x / 8) & (mSize - 1), (y / 8) & (mSize - 1),
                                       F32(x & 7) / 8.0f, F32(y & 7) / 8.0f);
                // Squaring favours the stronger material and narrows the blend: 0.8 and 0.4 become
                // 0.64 and 0.16, or shares of 0.8 and 0.2. It also keeps negative cells from
                // giving negative shares.
                share[k] = s * s;
                sum += share[k];
            }
            F32 rgb[3] = {0.0f, 0.0f, 0.0f};
            for (size_t k = 0; k < registers.size(); ++k) {
                // When the sum is 0 the first picture counts fully and the others not at all,
                // which also avoids the division.
                const GBitmap* picture = sum > 0.0f ? pictures[k].get() : pictures[0].get();
                const F32 weight = sum > 0.0f ? share[k] / sum : (k == 0 ? 1.0f : 0.0f);
                ColorI color(0, 0, 0, 255);
                // A missing picture adds black at its weight, so its share darkens the pixel.
                if (picture && picture->width && picture->height) {
                    // The remainder repeats the picture across the image as tiles.
                    picture->readPixel(x % picture->width, y % picture->height, color);
                }
                rgb[0] += F32(color.red) * weight;
                rgb[1] += F32(color.green) * weight;
                rgb[2] += F32(color.blue) * weight;
            }
            // With 0 and 1 as the outer arguments, channel just rounds and clamps the sum.
            image.writePixel(x, y, ColorI(channel(0.0f, rgb[0], 1.0f), channel(0.0f, rgb[1], 1.0f),
                                          channel(0.0f, rgb[2], 1.0f), 255));
        }
    }
    FileStream stream;
    if (openForWrite(stream, "terrain.png")) {
        image.savePng(stream);
    }
}

// ---- Pictures and raw heights -------------------------------------------------------------

GBitmap* Terraformer::shadedBitmap(S32 r) {
    const Heightfield& field = *getRegister(r);
    F32 minimum, maximum;
    field.minMax(minimum, maximum);
    const F32 inverse = maximum > minimum ? 1.0f / (maximum - minimum) : 0.0f;
    GBitmap* bitmap = new GBitmap(mSize, mSize, false, GBitmap::RGB);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            const F32 v = field.at(x & U32(mWrapMask), y & U32(mWrapMask));
            const F32 l = (v - minimum) * inverse;
            // Pictures count rows from the top, so register row 0 goes to the bottom.
            U8* pixel = bitmap->pixelAddress(x, mSize - 1 - y);
            if (l >= mWaterLevel) {
                pixel[0] = channel(0.0f, 20.0f, l);
                pixel[1] = channel(0.0f, 255.0f, l);
                pixel[2] = channel(0.0f, 20.0f, l);
            } else {
                // The division cannot meet a zero: l is at least 0, so being below the water level
                // means that level is positive. With a level of 0.4, a cell at 0.2 gives 0.5 and a
                // blue of 128.
                const F32 u = l / mWaterLevel;
                pixel[0] = channel(0.0f, 20.0f, u);
                pixel[1] = channel(0.0f, 20.0f, u);
                pixel[2] = channel(0.0f, 255.0f, u);
            }
        }
    }
    return bitmap;
}

// Cells are taken as 0..1 without regard to the register's range: 0.5 becomes 127, and anything
// above 1 is white. Ownership passes to the caller as with shadedBitmap.
GBitmap* Terraformer::greyscaleBitmap(S32 r) {
    const Heightfield& field = *getRegister(r);
    GBitmap* bitmap = new GBitmap(mSize, mSize, false, GBitmap::RGB);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            const F32 v = field.at(x & U32(mWrapMask), y & U32(mWrapMask)) * 255.0f;
            const U8 grey = U8(std::min(std::max(v, 0.0f), 255.0f));
            U8* pixel = bitmap->pixelAddress(x, mSize - 1 - y);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    return bitmap;
}

bool Terraformer::saveGreyscale(S32 r, const char* fileName) {
    char path[PathSize];
    if (!Con::resolveScriptPath(path, sizeof(path), fileName)) {
        return true;
    }
    // The picture saved is the land and water colouring, stretched over the register's range.
    std::unique_ptr<GBitmap> bitmap(shadedBitmap(r));
    FileStream stream;
    if (openForWrite(stream, path)) {
        bitmap->savePng(stream);
    }
    return true;
}

bool Terraformer::readGreyscale(S32 r, const GBitmap& image) {
    // Pictures smaller than the register, or without three bytes a pixel, are refused.
    if (image.width < mSize || image.height < mSize || image.bytesPerPixel < 3 ||
        image.isCompressed() || !image.pixels) {
        return false;
    }
    // The register is looked up after the checks, so a refused picture leaves it untouched. Of a
    // larger picture just the top left corner of register size is read.
    Heightfield& field = *getRegister(r);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            const U8* pixel = image.pixelAddress(x, mSize - 1 - y);
            // The usual brightness weights 0.299, 0.587 and 0.114, each divided by 256. White
            // therefore gives 255 / 256, about 0.996, and not quite 1.
            field.at(x, y) = 0.0011679687f * F32(pixel[0]) + 0.0022929688f * F32(pixel[1]) +
                             0.0004453125f * F32(pixel[2]);
        }
    }
    return true;
}

bool Terraformer::loadGreyscale(S32 r, const char* fileName) {
    char path[PathSize];
    if (!Con::resolveScriptPath(path, sizeof(path), fileName)) {
        return false;
    }
    ResourceObject* entry = ResManager::get()->acquire(path, false, false);
    if (!entry) {
        return false;
    }
    const auto* image = dynamic_cast<const GBitmap*>(entry->instance);
    // The pixels are copied into the register here, while the entry is still held. A resource that
    // is not a bitmap returns false without a log message.
    const bool read = image && readGreyscale(r, *image);
    if (image && !read) {
        Con::logError("Terraformer::loadGreyscale - '%s' is smaller than %u x %u or not RGB.",
                      path, mSize, mSize);
    }
    ResManager::get()->release(entry);
    return read;
}

void Terraformer::saveHeightField(S32 r, const char* fileName) {
    char path[PathSize];
    if (!Con::resolveScriptPath(path, sizeof(path), fileName)) {
        return;
    }
    FileStream stream;
    if (!openForWrite(stream, path)) {
        return;
    }
    const Heightfield& field = *getRegister(r);
    F32 minimum, maximum;
    field.minMax(minimum, maximum);
    // Stretches the range to the register size before the factor of 32 below: in a 256-cell
    // register the lowest cell is written as 0 and the highest as 256 * 32 = 8192.
    const F32 scale = maximum > minimum ? F32(mSize) / (maximum - minimum) : 0.0f;
    // Values follow each other row by row with nothing in front, so a reader must know the size:
    // 256 cells a side make 131072 bytes.
    for (U32 row = 0; row < mSize; ++row) {
        for (U32 column = 0; column < mSize; ++column) {
            const F32 v = field.at(U32(S32(F32(column) + mShiftX) & mWrapMask),
                                   U32(S32(mShiftY + F32(row)) & mWrapMask));
            // The low 16 bits of the scaled value.
            stream.write(U16(U32(S64((v - minimum) * scale * 32.0f))));
        }
    }
    stream.close();
}

// ---- Camera and previews ------------------------------------------------------------------

bool Terraformer::getCameraPosition(Point3F& position) const {
    ShapeBase* camera = cameraObject();
    if (!camera) {
        Con::logWarning("Terraformer::getCameraPosition: could not get camera.");
        // The position is set on failure too, so a caller that ignores the result still reads
        // defined numbers.
        position.set(0.0f, 0.0f, 0.0f);
        return false;
    }
    camera->getTransform().getColumn(3, position);
    return true;
}

void Terraformer::setCameraPosition(F32 x, F32 y, F32 z) {
    ShapeBase* camera = cameraObject();
    if (!camera) {
        Con::logWarning("Terraformer::setCameraPosition: could not get camera.");
        return;
    }
    // Starting from the current transform and replacing just the position column keeps the
    // direction the camera looks in.
    Matrix44F transform = camera->getTransform();
    if (TerrainBlock* block = findTerrain()) {
        Point3F local(x, y, 0.0f);
        block->getWorldTransform().transformPointInPlace(local);
        F32 height = 0.0f;
        // Lifts a camera that is under the ground or barely over it: at ground 100 a z of 101
        // becomes 110, while 105 stays. Where the terrain reports no height, z is used as given.
        if (block->heightAt(Point2F(local.x, local.y), &height) && z - height < MinClearance) {
            z = height + TerraformerOutputLiftAboveGround;
        }
    }
    transform.setColumn(3, Point3F(x, y, z));
    camera->setTransform(transform);
}

void Terraformer::preview(const char* controlName, S32 r, bool shaded) {
    auto* control = dynamic_cast<GuiTerrPreviewCtrl*>(Sim::lookupObject(controlName));
    // Leaving before a bitmap is made means there is none to free when the control is missing.
    if (!control) {
        return;
    }
    GBitmap* bitmap = shaded ? shadedBitmap(r) : greyscaleBitmap(r);
    // All previews register their picture under the same name, and the bitmap is not deleted here
    // after being passed on.
    control->setBitmap(TextureHandle(TextureManager::registerBitmap("tfImage", bitmap, false)));
}
