// A shape's materials: their textures loaded beside the shape's file, and its image-file
// lists expanded into one material per frame with the frames' end times.
#include "ts/tsShape.h"

#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platformString.h"
#include "ts/tsIflFile.h"
#include "ts/tsMaterialList.h"

namespace {

// Thirty frames a second, as a single-precision float.
constexpr F32 IflFrameSeconds = 0.033333335f;
constexpr U32 IflPathSize = 256;

// "folder/name" with backslashes turned into slashes; false when it does not fit.
bool iflPath(const char* folder, const char* name, char* path) {
    const S32 length = formatBuffer(path, IflPathSize, "%s/%s", folder, name);
    if (length < 0 || U32(length) >= IflPathSize) {
        return false;
    }
    for (char* c = path; *c; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
    return true;
}

} // namespace

bool TSShape::preloadMaterials() {
    if (!materialList) {
        return true;
    }
    materialList->textureKind = KindMesh;
    materialList->clamp = false;
    const ResourceObject* owner = getOwner();
    materialList->loadAll(owner && owner->path ? owner->path : "");
    return true;
}

void TSShape::initIflMaterials(const char* folder) {
    if ((flags & IflFramesReady) || !materialList) {
        return;
    }
    Vector<IflFrame> frames;
    for (IflMaterial& ifl : iflMaterials) {
        ifl.firstFrame = S32(materialList->size());
        ifl.firstFrameOff = S32(iflFrameOffTimes.size());
        ifl.numFrames = 0;
        char path[IflPathSize];
        Stream* stream = iflPath(folder ? folder : "", names[ifl.nameIndex], path)
                             ? ResManager::get()->openFile(path)
                             : nullptr;
        if (!stream || stream->getStatus() != IoStatus::Ok) {
            ifl.firstFrame = ifl.materialSlot; // the slot shows its own texture
            if (stream) {
                ResManager::get()->closeFile(stream);
            }
            continue;
        }
        frames.clear();
        readIflFrames(*stream, frames);
        ResManager::get()->closeFile(stream);
        U64 frameTotal = 0;
        for (const IflFrame& frame : frames) {
            materialList->push(frame.name, TSMaterialList::IflFrame, -1, -1, -1, 1.0f, 1.0f);
            frameTotal += frame.frameCount;
            iflFrameOffTimes.pushBack(F32(frameTotal) * IflFrameSeconds);
            ++ifl.numFrames;
        }
    }
    initTranslucency();
    flags |= IflFramesReady;
}
