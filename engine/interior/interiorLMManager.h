// InteriorLMManager: the one registry of interior light maps. Per registered Interior it
// keeps the interior's own texture set (instance 0) and one set per placed instance that
// shows it; sets fill on demand with private copies of the interior's pictures. Handles are
// positions in the lists: removing a record moves the last one into its place and rewrites
// the moved owner's handle variable. It also keeps the shared vertex buffers of the render
// passes. Main thread only; handles are trusted.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "platform/types.h"

#include <memory>

class GBitmap;
class Interior;
class InteriorInstance;

class InteriorLMManager {
public:
    static constexpr S32 NoHandle = -1;
    static constexpr U32 SharedBufferVertices = 512;
    static constexpr S32 BufferFormats[3] = {0x8702, 0x8704, 0x8705};

    // Registers the texture-event callback and creates the empty registry; and the reverse,
    // freeing the shared buffers and every record.
    static void init();
    static void shutdown();

    // Appends the interior's record (its handle becomes the record's position) with its own
    // set holding a texture per light map; the detail level's pictures move into them.
    static void addInterior(S32* handle, U32 lightMapCount, Interior* interior);
    static void removeInterior(S32 handle);
    static void addInstance(S32 interiorHandle, S32* instanceHandle, InteriorInstance* instance);
    static void removeInstance(S32 interiorHandle, S32 instanceHandle);
    // Fills the instance's slots with holds on the interior's own textures.
    static void shareInteriorTextures(S32 interiorHandle, S32 instanceHandle);
    // Gives the interior's textures their pictures back from the instance's file.
    static bool restoreBitmaps(S32 interiorHandle, S32 instanceHandle);

    // The instance's own texture, made as a private copy of the interior's picture when the
    // slot is empty or has lost its picture.
    static TextureHandle& lightMapTexture(S32 interiorHandle, S32 instanceHandle, U32 index);
    static GBitmap* lightMapBitmap(S32 interiorHandle, S32 instanceHandle, U32 index);
    static const TextureHandle& lightMapHandleFor(S32 interiorHandle, S32 instanceHandle,
                                                  U32 index);
    static U32 lightMapGLName(S32 interiorHandle, S32 instanceHandle, U32 index);
    static Vector<TextureHandle>& instanceTextures(S32 interiorHandle, S32 instanceHandle);
    static U32 lightMapCount(S32 interiorHandle);
    static U32 interiorCount();
    static U32 instanceCount(S32 interiorHandle);

    static void clearInstanceTextures(S32 interiorHandle, S32 instanceHandle);
    // Mission lighting: drops a placement's lit pictures, so that each light map starts
    // again as a copy of the interior's own (set 0 is never cleared).
    static void clearLitLightMaps(S32 interiorHandle, S32 instanceHandle);
    // Whether the interior's own pictures are there, read again from the placement's file
    // when they were released.
    static bool loadBaseLightMaps(S32 interiorHandle, S32 instanceHandle);
    static void destroyTextures();
    // Frees the pictures of light maps not marked to be kept.
    static void destroyBitmaps();
    // Re-creates GL textures that lost their GL name, for one interior or all of them.
    static void refreshTextures(S32 interiorHandle);
    static void refreshTextures();
    // Releases every light-map GL name with one delete.
    static void releaseGLTextures();

    // The shared buffer of a vertex format, allocated on first use; -1 for other formats or
    // without the vertex-buffer extension.
    static S32 sharedVertexBuffer(S32 format);

    // The texture-manager event: 0 before GL textures go, 1 after they come back.
    static void textureEvent(U32 eventCode, void* user);

private:
    struct InstanceInfo {
        InteriorInstance* instance = nullptr;
        S32* handle = nullptr;
        Vector<TextureHandle> slots;
    };
    struct InteriorInfo {
        Interior* interior = nullptr;
        S32* handle = nullptr;
        U32 lightMapCount = 0;
        Vector<bool> keep;
        S32 ownHandle = NoHandle;
        Vector<std::unique_ptr<InstanceInfo>> instances;
    };
    struct State {
        Vector<std::unique_ptr<InteriorInfo>> interiors;
        S32 buffers[3] = {-1, -1, -1};
        S32 callbackKey = -1;
    };

    static InteriorInfo& interiorAt(S32 handle);
    static InstanceInfo& instanceAt(S32 interiorHandle, S32 instanceHandle);
    // A light-map texture under the registry's name for the set, from a picture it takes.
    static TextureHandle makeTexture(const Interior* interior, S32 instanceHandle, U32 index,
                                     GBitmap* picture);
    static void rebuildGLTexture(const TextureHandle& texture);
    static void freeSharedBuffers();

    static std::unique_ptr<State> smState;
};
