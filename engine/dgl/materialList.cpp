// MaterialList: names, both file forms, texture paths and the ".dml" create function.
#include "dgl/materialList.h"

#include "core/stream.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// The copy belongs to the list, and release hands it to memoryFree. A null name stays null, so a
// slot can exist without a name.
char* copyName(const char* name) {
    return name ? stringDuplicate(name, __FILE__, __LINE__) : nullptr;
}

} // namespace

MaterialList* MaterialList::smEnvironmentMaps = nullptr;

void MaterialList::createEnvironmentMaps() {
    // A second call keeps the existing list, so pointers already handed out stay valid.
    if (!smEnvironmentMaps) {
        const char* const name = "emap.bmp";
        smEnvironmentMaps = new MaterialList(1, &name);
    }
}

void MaterialList::destroyEnvironmentMaps() {
    delete smEnvironmentMaps;
    // Cleared so that environmentMaps returns null afterwards and a later create builds a new
    // list.
    smEnvironmentMaps = nullptr;
}

// Names are duplicated because each list frees its own; sharing the pointers would free them
// twice. The handles are copied, so both lists refer to the same textures. The resource base
// starts fresh instead of being copied.
MaterialList::MaterialList(const MaterialList& other)
    : ResourceInstance(), handles(other.handles), clamp(other.clamp),
      textureKind(other.textureKind) {
    for (const char* name : other.names) {
        names.pushBack(copyName(name));
    }
}

MaterialList::MaterialList(U32 count, const char* const* newNames) {
    set(count, newNames);
}

MaterialList::~MaterialList() {
    // Not the virtual call: a derived list has released its own part already.
    MaterialList::release();
}

void MaterialList::set(U32 count, const char* const* newNames) {
    // The old names are freed before the new ones are read, so newNames must not point into this
    // list.
    release();
    for (U32 i = 0; i < count; ++i) {
        names.pushBack(copyName(newNames[i]));
    }
    // Names and handles must keep the same length, since one index addresses both.
    handles.setSize(count);
}

U32 MaterialList::push(const char* name) {
    names.pushBack(copyName(name));
    handles.pushBack(TextureHandle());
    return names.size() - 1;
}

void MaterialList::loadOne(U32 index, const char* baseFolder) {
    if (index >= names.size() || !names[index] || names[index][0] == '\0') {
        return;
    }
    // A slot whose texture entry has lost its bitmap goes on and is bound again.
    const TextureEntry* bound = handles[index].getEntry();
    if (bound && bound->bitmaps[0]) {
        return;
    }
    char path[TexturePathSize];
    // An empty folder is none: "/name" would leave the working folder.
    const S32 length = baseFolder && baseFolder[0]
                           ? formatBuffer(path, sizeof(path), "%s/%s", baseFolder, names[index])
                           : formatBuffer(path, sizeof(path), "%s", names[index]);
    // The result is compared with the buffer size to detect a cut: a path of 1023 characters fits
    // with its terminator, one of 1024 does not.
    if (length < 0 || U32(length) >= sizeof(path)) {
        return; // a cut path would name another file
    }
    bindTexture(index, path);
}

bool MaterialList::loadAll(const char* baseFolder) {
    for (U32 i = 0; i < names.size(); ++i) {
        // The call is virtual, so a derived list's own loading applies to each slot.
        loadOne(i, baseFolder);
    }
    return true;
}

void MaterialList::bindTexture(U32 index, const char* path) {
    // The kind and clamp flag are read at binding time, so they must be set before loading.
    handles[index].set(path, textureKind, clamp, false);
}

void MaterialList::release() {
    // The names are plain pointers, so clearing the vector alone would leak them.
    for (char* name : names) {
        memoryFree(name);
    }
    names.clear();
    handles.clear();
}

const char* MaterialList::fileNamePart(const char* path) {
    const char* slash = stringFindLastChar(path, '/');
    const char* backslash = stringFindLastChar(path, '\\');
    // The later separator wins: "base/shapes\rock.png" gives "rock.png". The result points into
    // path, or is path itself without a separator, so it lives only as long as path does.
    const char* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : path;
}

bool MaterialList::readFrom(Stream& stream) {
    release();
    U8 version = 0;
    // A failed read falls through to the count, whose read then decides the result.
    if (stream.read(&version) && version != 1) {
        return parseText(stream, version);
    }
    U32 count = 0;
    if (!stream.read(&count)) {
        return false;
    }
    char name[Stream::SizedStringBufferSize];
    for (U32 i = 0; i < count; ++i) {
        stream.readSizedString(name);
        // An empty name ends the loop, so a wrong, huge count does not keep it running.
        if (name[0] == '\0') {
            return false;
        }
        // push copies the name, so the buffer can be reused for the next one.
        push(fileNamePart(name));
    }
    return stream.getStatus() == IoStatus::Ok;
}

bool MaterialList::parseText(Stream& stream, U8 firstByte) {
    release();
    // A zero byte gives an empty list and counts as success.
    if (firstByte == 0) {
        return true;
    }
    // The first byte begins the first line; a line end there makes it empty.
    char line[MaxLineLength + 1];
    line[0] = '\0';
    // Reads on to the end of that line, which takes in the "\n" of a "\r\n" pair.
    if (firstByte == '\r') {
        stream.readTextLine(line, MaxLineLength);
    } else if (firstByte != '\n') {
        line[0] = char(firstByte);
        // For "rock.png" the first byte is the "r" and this call adds "ock.png". The limit is one
        // less than the buffer because line[0] is taken.
        stream.readTextLine(line + 1, MaxLineLength);
    }
    while (line[0] != '\0') {
        push(fileNamePart(line));
        stream.readTextLine(line, MaxLineLength + 1);
    }
    const IoStatus status = stream.getStatus();
    return status == IoStatus::Ok || status == IoStatus::EndOfStream;
}

ResourceInstance* constructMaterialList(Stream& stream) {
    MaterialList* list = new MaterialList;
    U8 firstByte = 0;
    // Read here because parseText expects it to be consumed already, as it is when readFrom has
    // tested it for the embedded form.
    stream.read(&firstByte);
    if (!list->parseText(stream, firstByte)) {
        delete list;
        return nullptr;
    }
    return list;
}
