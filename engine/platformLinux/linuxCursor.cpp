// Cursors: the window system's hand, arrow and sizing cursors for the engine's names of them,
// else cursor files.
#include "platform/platformWindow.h"

#include "core/log.h"
#include "core/vector.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "platformLinux/cursorFile.h"

#include <SDL.h>

// Finds an SDL cursor for a name and hands it out in a small heap object. loadCursor first looks
// the name up in the table of system cursors, then reads "name.cur" whole into memory, decodes it
// to RGBA pixels and builds a colour cursor from them. The wrapper owns its SDL cursor, so a
// loaded one is given back through destroyCursor, while setCursor only borrows it.
struct PlatformCursor {
    SDL_Cursor* cursor;
};

namespace {

constexpr U32 MaxCursorFileBytes = 1 << 20;
constexpr U32 CursorPathSize = 1024;

struct SystemCursorName {
    const char* name;
    SDL_SystemCursor cursor;
};

// Compared case-sensitively.
const SystemCursorName kSystemCursors[] = {
    {"platform/client/ui/CUR_hand", SDL_SYSTEM_CURSOR_HAND},
    {"platform/client/ui/CUR_3dArrow", SDL_SYSTEM_CURSOR_ARROW},
    {"common/ui/CUR_3darrow", SDL_SYSTEM_CURSOR_ARROW},
    {"platform/client/ui/CUR_drag", SDL_SYSTEM_CURSOR_SIZEALL},
};

SDL_Cursor* systemCursor(const char* name) {
    for (const SystemCursorName& row : kSystemCursors) {
        if (stringCompare(row.name, name) == 0) {
            return SDL_CreateSystemCursor(row.cursor);
        }
    }
    return nullptr;
}

bool readWholeFile(const char* path, Vector<U8>& bytes) {
    File file;
    // The size is checked before the buffer is sized, so a file above 1048576 bytes is refused
    // without reserving memory for it.
    if (file.open(path, File::Read) != IoStatus::Ok || file.getSize() > MaxCursorFileBytes) {
        return false;
    }
    bytes.setSize(file.getSize());
    U32 read = 0;
    // A short read fails even with a good status, since the file may have changed after its size
    // was taken.
    return file.read(bytes.size(), bytes.data(), &read) == IoStatus::Ok && read == bytes.size();
}

SDL_Cursor* fileCursor(const char* name) {
    char path[CursorPathSize];
    if (formatBuffer(path, sizeof(path), "%s.cur", name) < 0) {
        return nullptr;
    }
    Vector<U8> bytes;
    if (!readWholeFile(path, bytes)) {
        Con::logWarningIn(Con::LogSystem::Gui, "cursor file not found: %s", path);
        return nullptr;
    }
    CursorImage image;
    if (!readCursorFile(bytes.data(), bytes.size(), image)) {
        Con::logWarningIn(Con::LogSystem::Gui, "loadCursor: %s is no cursor this reads", path);
        return nullptr;
    }
    // The surface only points at the pixels in image, which must outlive it. The pitch is in
    // bytes: a 32 pixel wide cursor has rows of 128.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), S32(image.width), S32(image.height),
                                           32, S32(image.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, S32(image.hotX), S32(image.hotY));
    // This frees the surface alone; the pixels stay with image.
    SDL_FreeSurface(surface);
    return cursor;
}

} // namespace

// The display count of the window system is a single switch here.
void showCursor(bool show) {
    if (hasVideoDevice()) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

PlatformCursor* loadCursor(const char* name) {
    if (!hasVideoDevice() || !name) {
        return nullptr;
    }
    SDL_Cursor* cursor = systemCursor(name);
    // Also reached when SDL cannot make a listed system cursor, so a file of that name is the
    // second chance.
    if (!cursor) {
        cursor = fileCursor(name);
    }
    return cursor ? new PlatformCursor{cursor} : nullptr;
}

bool destroyCursor(PlatformCursor* cursor) {
    if (!cursor) {
        return false;
    }
    SDL_FreeCursor(cursor->cursor);
    delete cursor;
    return true;
}

void setCursor(PlatformCursor* cursor) {
    if (cursor) {
        SDL_SetCursor(cursor->cursor);
    }
}
