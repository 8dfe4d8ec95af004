// DFBaseCell and DFTextureCell: advert cells bound to one engine object each by name.
#include "game/net/dfManager.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// Binds an advert cell to an engine object by name and turns the engine's current picture file
// into the cell's texture. A cell gets its name from setObjectName or unpack, then DFInit creates
// the object, and reload can load the picture once isReady agrees. The texture cell's DFInit
// builds on the base one and adds the cell to the manager's list only after its own checks pass.
// DFUninit takes the cell off that list and can destroy the object only while the manager still
// has an engine.
bool isBlank(const char* text) {
    for (; text && *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) {
            return false;
        }
    }
    return true;
}

// A wide text from the engine in the program's code page, "/" as the folder separator.
std::string narrowPath(const char16_t* wide) {
    std::string text;
    for (; *wide; ++wide) {
        // Code units below 0xA0 are taken over as the same byte, and higher ones go through the
        // code page table. A result of 0 becomes '?', because a zero byte would cut the path short
        // when it is later used as a C string. For example, u"ads\\a.png" with one backslash comes
        // out as "ads/a.png".
        const U8 byte = *wide < 0xA0 ? U8(*wide) : unicodeToWindows1252(*wide);
        const char c = byte != 0 ? char(byte) : '?';
        text.push_back(c == '\\' ? '/' : c);
    }
    return text;
}

} // namespace

DFBaseCell::~DFBaseCell() = default;

void DFBaseCell::pack(BitStream* stream) {
    stream->writeSizedString(mObjectName, MaxNameChars);
}

void DFBaseCell::unpack(BitStream* stream) {
    char name[Stream::SizedStringBufferSize];
    stream->readSizedString(name);
    // The name is interned because the buffer it was read into ends with this call.
    mObjectName = internString(name);
}

// The test for mObject matters besides mReady, since reload calls straight through that pointer.
bool DFBaseCell::isReady() {
    return DFManager::sEnabled && mReady && !isBlank(mObjectName) && mObject;
}

bool DFBaseCell::DFInit() {
    DFEngine* engine = DFManager::instance().getEngine();
    if (!engine) {
        Con::logWarning("DFBaseCell::DFInit(): Could not find the global DF engine object, "
                        "something is wrong.");
        return false;
    }
    if (isBlank(mObjectName)) {
        Con::logWarning("DFBaseCell::DFInit(): This cell does not have an object name, so how "
                        "possibly are we able to instantiate it?");
        return false;
    }
    // A second binding is refused before createObject can overwrite mObject, which would lose the
    // pointer needed to destroy the first object.
    if (mObject) {
        Con::logWarning("DFBaseCell::DFInit(): we already have a DF object for this cell "
                        "initialized, this is an error");
        return false;
    }
    const S32 result = engine->createObject(mObjectName, mObject);
    // A negative result and a missing object both count as failure. The pointer is cleared in
    // either case, so that a later DFInit is not refused as already bound.
    if (result < 0 || !mObject) {
        mObject = nullptr;
        Con::logWarning("DFBaseCell::DFInit(): error in CreateDFObject (%s, %i)", mObjectName,
                        result);
        return false;
    }
    DFObjectInfo info;
    mObject->getInfo(info);
    // A blank address from the engine leaves the earlier link in place. A real one is interned,
    // because the info record is a local that goes away on return.
    if (!isBlank(info.url.c_str())) {
        mLinkURL = internString(info.url.c_str(), true);
    }
    DFBaseCell::mDefault = info.isDefault != 0;
    mReady = true;
    return true;
}

void DFBaseCell::DFUninit() {
    // Leaving the manager's list comes first, so the cell is off it even when one of the checks
    // below returns early.
    DFManager::instance().removeCell(this);
    mReady = false;
    DFEngine* engine = DFManager::instance().getEngine();
    if (!engine) {
        Con::logWarning("DFBaseCell::DFUninit(): Could not find the global DF engine object, "
                        "something is wrong.");
        return;
    }
    if (!mObject) {
        Con::logWarning("DFBaseCell::DFUninit(): couldn't find the DFObject to uninit");
        return;
    }
    engine->destroyObject(mObject);
    mObject = nullptr;
}

void DFBaseCell::setObjectName(const char* name) {
    mObjectName = internString(name ? name : "");
}

// The engine object is forgotten here, not destroyed. DFUninit does the destroying and needs
// mObject still set, so it has to run before this.
void DFBaseCell::reset() {
    mObject = nullptr;
    mReady = false;
    mObjectName = gInternedEmpty;
    mLinkURL = gInternedEmpty;
}

void DFBaseCell::writeDebugInfo(char* buffer, U32 size) {
    // The text is appended, so the buffer must already hold a terminated string. With size 256 and
    // 255 characters in use there is no room left and nothing is written; otherwise snprintf cuts
    // the text to the space that remains.
    const U32 used = stringLength(buffer);
    if (used + 1 >= size) {
        return;
    }
    if (!mObject) {
        std::snprintf(buffer + used, size - used, "NULL DFOBJECT");
        return;
    }
    DFObjectInfo info;
    mObject->getInfo(info);
    std::snprintf(buffer + used, size - used,
                  "DFObjectName = \"%s\"\nm_bIsDefault = \"%d\"\nm_pUrl       = \"%s\"\n"
                  "m_pName      = \"%s\"\nm_pText      = \"%s\"\nm_pID        = \"%s\"",
                  mObjectName, info.isDefault, info.url.c_str(), info.name.c_str(),
                  info.text.c_str(), info.id.c_str());
}

// A cell already bound stays as it is.
bool DFTextureCell::DFInit() {
    // The result is kept rather than acted on at once, so that the warnings below can tell a
    // missing engine from a missing object. A cell that was bound before also gets false here, and
    // returns before mReady is touched.
    const bool bound = DFBaseCell::DFInit();
    if (!DFManager::instance().getEngine()) {
        Con::logWarning("DFTextureCell::DFInit(): Could not find the global DF engine object, "
                        "something is wrong.");
        return false;
    }
    if (isBlank(mObjectName) || !mObject) {
        Con::logWarning("DFTextureCell::DFInit(): we don't have a DF Object for this cell, we "
                        "cannot proceed.");
        return false;
    }
    if (!bound) {
        return false;
    }
    // The base binding has already set mReady. It is taken back until the texture checks pass, so
    // a cell with the wrong kind of object stays unready while mObject is kept for DFUninit to
    // destroy.
    mReady = false;
    if (mObject->isNotTexture()) {
        Con::logWarning("DFTextureCell::DFInit(): DFTextureCell only supports textures! %s",
                        mObjectName);
        return false;
    }
    if (mObject->textureSource() != 1) {
        Con::logWarning("DFTextureCell::DFInit(): DFTextureCell only supports from file "
                        "textures! %s",
                        mObjectName);
        return false;
    }
    DFManager::instance().addCell(this);
    mReady = true;
    return true;
}

// The picture's path is made relative to the working folder, where the resource manager
// registers files.
bool DFTextureCell::reload() {
    if (!isReady()) {
        return false;
    }
    char16_t wide[1024] = {};
    if (mObject->getTexturePath(wide, 1024) < 0) {
        return false;
    }
    // Guarantees an end for narrowPath's loop, which runs until it meets a zero.
    wide[1023] = 0;
    std::string path = narrowPath(wide);
    // The closing slash keeps a sibling folder from matching. With the working folder "/game", the
    // path "/game/dc/a.png" becomes "dc/a.png", while "/game2/a.png" stays whole.
    const std::string base = std::string(getWorkingDirectory()) + "/";
    if (path.compare(0, base.size(), base) == 0) {
        path.erase(0, base.size());
    }
    ResManager* manager = ResManager::get();
    if (!manager || manager->findEntry(path.c_str()) || !manager->addFile(path.c_str())) {
        return false;
    }
    mTexture = TextureHandle(path.c_str(), KindBitmap);
    DFObjectInfo info;
    mObject->getInfo(info);
    // The cell inherits a separate mDefault from each of its two bases, so both are set together
    // to keep them in agreement.
    AdvertTextureCell::mDefault = DFBaseCell::mDefault = info.isDefault != 0;
    return true;
}
