// MaterialList: the material names of a model with one texture each, read in the form
// embedded in model files or from a ".dml" text file, their textures bound relative to a
// base folder, and the ".dml" create function.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "platform/types.h"

class Stream;

// Names are file names only (any folder before the last "/" or "\" is dropped); a slot may
// hold no name. Each name has one texture handle, empty until loaded. The list owns its
// names and holds its textures.
class MaterialList : public ResourceInstance {
public:
    // Lines of the text form hold at most this many characters.
    static constexpr U32 MaxLineLength = 1024;

    MaterialList() = default;
    MaterialList(const MaterialList& other);
    MaterialList(U32 count, const char* const* names);
    ~MaterialList() override;
    MaterialList& operator=(const MaterialList&) = delete;

    // Replaces the list with copies of the names.
    void set(U32 count, const char* const* names);
    // Appends a copy of the name (null stays null); the new index.
    U32 push(const char* name);

    U32 size() const { return names.size(); }
    const char* getMaterialName(U32 index) const { return names[index]; }

    // The embedded form: a version byte 1, a u32 count and that many sized strings. Any
    // other first byte starts the text form. False when a read fails or a name is empty.
    bool readFrom(Stream& stream);
    // The text form, whose first byte the caller has read: one name a line until an empty
    // line or the end. False on a stream error.
    bool parseText(Stream& stream, U8 firstByte);

    // Binds the texture of one material, "<baseFolder>/<name>" or, without a base folder
    // (null or empty), the name alone, with the list's kind and clamp flag. Nothing for an
    // index out of range, a slot without a name, or a texture bound already that keeps its
    // bitmap.
    virtual void loadOne(U32 index, const char* baseFolder);
    // loadOne for every material in order; true.
    bool loadAll(const char* baseFolder);

    // Frees every name, drops every texture and empties the list.
    virtual void release();

    // The process-wide list of the one name "emap.bmp", the environment map the shape viewer
    // gives the shapes it shows: built at program start, freed at exit; null outside them.
    static MaterialList* environmentMaps() { return smEnvironmentMaps; }
    static void createEnvironmentMaps();
    static void destroyEnvironmentMaps();

    Vector<char*> names;
    Vector<TextureHandle> handles;
    bool clamp = false;
    TextureKind textureKind = KindBitmap;

protected:
    // The part of a path after its last "/" or "\".
    static const char* fileNamePart(const char* path);
    // Binds the slot's handle to the texture of the file at path.
    virtual void bindTexture(U32 index, const char* path);

private:
    static constexpr U32 TexturePathSize = 1024;
    static MaterialList* smEnvironmentMaps;
};

// A material list read from a ".dml" file; null when it cannot be read.
ResourceInstance* constructMaterialList(Stream& stream);
