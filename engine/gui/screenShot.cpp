// ScreenShot: the capture of a canvas rectangle into a file or memory, the whole back buffer
// into the embedded bitmap, and the script side ("shootscreen" and the object's methods).
#include "gui/screenShot.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "gui/guiCanvas.h"
#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Captures the picture in the OpenGL back buffer by two routes that share readBackBuffer.
// captureScreen draws a fresh canvas frame, reads the wanted rectangle and encodes it into a file
// or a byte vector. shootMemory draws nothing and copies what the buffer holds into the object's
// bitmap. The script functions at the end parse the optional arguments and call these.
IMPLEMENT_CONOBJECT(ScreenShot);

namespace {

// The canvas's back buffer of the rectangle (rows top-down), RGB or RGBA.
void readBackBuffer(const RectI& rect, S32 canvasHeight, bool alpha, GBitmap* picture) {
    const U32 width = U32(rect.extent.x);
    const U32 height = U32(rect.extent.y);
    const U32 bytes = alpha ? 4 : 3;
    picture->allocateStorage(width, height, false, alpha ? GBitmap::RGBA : GBitmap::RGB);
    Vector<U8> rows;
    rows.setSize(width * height * bytes);
    // Rows must be packed without padding to fit the buffer: five RGB pixels take 15 bytes, which
    // the default alignment of 4 would stretch to 16. Both settings stay at 1 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // OpenGL counts y from the bottom, the rectangle from the top: on a canvas 600 high, a
    // rectangle at y 10 with height 100 is read from 490.
    glReadPixels(rect.point.x, canvasHeight - rect.point.y - rect.extent.y, GLsizei(width),
                 GLsizei(height), alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // The rows arrive bottom first, so they are copied in reverse: with three rows, picture row 0
    // comes from row 2.
    for (U32 y = 0; y < height; ++y) {
        std::memcpy(picture->pixelAddress(0, y), &rows[(height - 1 - y) * width * bytes],
                    size_t(width) * bytes);
    }
}

bool encode(const GBitmap& picture, ScreenShot::FileType type, Stream& stream) {
    switch (type) {
    case ScreenShot::FileType::Jpeg:
        return picture.saveAsJpeg(stream);
    case ScreenShot::FileType::Bmp:
        return picture.writeBmp(stream);
    case ScreenShot::FileType::Png:
        return picture.savePng(stream);
    case ScreenShot::FileType::None:
        break;
    }
    return false;
}

// "x y width height"; false when the text does not give four numbers.
bool readRect(const char* text, RectI* rect) {
    // Text with fewer numbers may leave the rectangle partly filled, so it may be used only when
    // this returns true.
    return std::sscanf(text, "%d %d %d %d", &rect->point.x, &rect->point.y, &rect->extent.x,
                       &rect->extent.y) == 4;
}

} // namespace

// An empty string rather than null lets onAdd test the first character of mClassName when script
// has set no class.
ScreenShot::ScreenShot() : mFileName(gInternedEmpty), mClassName(gInternedEmpty) {}

void ScreenShot::registerFields() {
    Parent::registerFields();
    declareScalarField("className", TypeString, Offset(mClassName, ScreenShot));
}

bool ScreenShot::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    const char* ownClass = getClassRep()->className();
    // An empty class name, or the object's own class in any letter case, adds no separate script
    // class to the link.
    const bool ownName = !mClassName[0] || stringCompareNoCase(mClassName, ownClass) == 0;
    setNamespace(mLinks.link(ownClass, nullptr, ownName ? nullptr : mClassName, getObjectName()));
    // Filled in after linking, so the field then reads as the object's own class.
    if (!mClassName[0]) {
        mClassName = internString(ownClass);
    }
    // Comes after setNamespace, so the script callback runs with the linked namespace in place.
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void ScreenShot::onRemove() {
    mLinks.unlink();
    Parent::onRemove();
}

void ScreenShot::setFileName(const char* name) {
    mFileName = internString(name);
}

// Captures nothing and ignores the rectangle; the result is false whatever is passed.
bool ScreenShot::shoot(const RectI*) {
    Con::logDebug("ScreenShot::shoot - DEPRECATED.  try calling shootscreen instead.");
    return false;
}

ScreenShot::FileType ScreenShot::fileTypeOf(const char* fileName) {
    std::string lower(fileName);
    stringToLower(lower.data());
    // The order of the tests decides when a name holds several extensions: "shot.jpg.png" is taken
    // as JPEG.
    if (lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos) {
        return FileType::Jpeg;
    }
    if (lower.find(".bmp") != std::string::npos) {
        return FileType::Bmp;
    }
    if (lower.find(".png") != std::string::npos) {
        return FileType::Png;
    }
    return FileType::None;
}

bool ScreenShot::captureScreen(const char* fileName, const RectI* rect, std::vector<U8>* memory) {
    // The name is required for a memory capture too, since its extension chooses the format.
    if (isWhitespaceOnly(fileName)) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "No filename specified");
        return false;
    }
    const FileType type = fileTypeOf(fileName);
    if (type == FileType::None) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "Unknown file type specified '%s'.", fileName);
        return false;
    }
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    const Resolution window = Video::getResolution();
    RectI area(0, 0, S32(window.width), S32(window.height));
    // Limits the capture to the window, so that no pixels outside it are read.
    if (rect && !area.clipTo(*rect)) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "Invalid rect in shoot(): %d %d %d %d",
                        rect->point.x, rect->point.y, rect->extent.x, rect->extent.y);
        return false;
    }
    // Also catches a window without size when no rectangle was given.
    if (area.extent.x <= 0 || area.extent.y <= 0) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "Invalid rect in shoot(): %d %d %d %d",
                        area.point.x, area.point.y, area.extent.x, area.extent.y);
        return false;
    }
    // Without a canvas there is no frame to draw, and the buffer holds nothing of ours.
    if (!canvas) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "No canvas to capture");
        return false;
    }
    // Keeps the new frame in the back buffer, where it is read below, instead of presenting it.
    // Presenting is switched on again right after the drawing.
    canvas->setSwapSuppressed(true);
    canvas->renderScreen(false);
    canvas->setSwapSuppressed(false);

    // Alpha is read only for PNG, and only when the game uses an alpha buffer; other captures are
    // RGB.
    const bool alpha = type == FileType::Png && GameInterface::get()->usesAlphaBuffer();
    GBitmap picture;
    readBackBuffer(area, S32(window.height), alpha, &picture);

    std::unique_ptr<Stream> stream;
    // The encoding goes to a buffer of its own: encoding into the picture's pixels would
    // overwrite them while they are read.
    const U32 limit = U32(area.extent.x) * U32(area.extent.y) * 3;
    if (memory) {
        // Given its full size first, because the stream writes straight into these bytes and the
        // vector must not reallocate meanwhile. A capture of 100 x 50 reserves 15000 bytes.
        memory->assign(limit, 0);
        stream.reset(new MemStream(limit, memory->data(), false, true));
    } else {
        auto* file = new FileStream;
        // Owned before the file is opened, so the early return below also frees the stream. The
        // plain pointer stays for calling open.
        stream.reset(file);
        if (!ResManager::isWritablePath(fileName) || !file->open(fileName, File::Write)) {
            Con::logErrorIn(Con::LogSystem::Screenshot, "Failed to open file '%s'.", fileName);
            return false;
        }
    }
    encode(picture, type, *stream);
    // Cuts the reserved bytes down to the stream's position after encoding.
    if (memory) {
        memory->resize(stream->tell());
    }
    return true;
}

bool ScreenShot::shootMemory(bool grey) {
    const Resolution window = Video::getResolution();
    // Checked before the bitmap is touched, so a failed call leaves the previous picture in place.
    if (window.width == 0 || window.height == 0) {
        Con::logErrorIn(Con::LogSystem::Screenshot, "Invalid rect in shoot(): %d %d %d %d", 0, 0,
                        S32(window.width), S32(window.height));
        return false;
    }
    readBackBuffer(RectI(0, 0, S32(window.width), S32(window.height)), S32(window.height),
                   false, &mBitmap);
    // The buffer is read as RGB in either case; grey is a conversion of the finished bitmap.
    if (grey) {
        mBitmap.convertFormat(GBitmap::GreyRequest);
    }
    return true;
}

// ---- Script ---------------------------------------------------------------------------------

ConsoleFunction(shootscreen, bool, 2, 3, "(file [, \"x y width height\"])") {
    RectI rect;
    // A plain function has no object argument, so the file is argv[1] and the rectangle argv[2].
    // Text without four numbers, such as "10 10 50", is ignored and the whole window is captured.
    const bool withRect = argc > 2 && argv[2][0] && readRect(argv[2], &rect);
    return ScreenShot::captureScreen(argv[1], withRect ? &rect : nullptr, nullptr);
}

ConsoleMethod(ScreenShot, setFileName, void, 3, 3, "(name)") {
    object->setFileName(argv[2]);
}

ConsoleMethod(ScreenShot, shoot, bool, 2, 3, "([\"x y width height\"])") {
    RectI rect;
    const bool withRect = argc > 2 && argv[2][0] && readRect(argv[2], &rect);
    return object->shoot(withRect ? &rect : nullptr);
}

ConsoleMethod(ScreenShot, shootMemory, bool, 2, 3, "([\"GRAYSCALE\"])") {
    // The word must match exactly, capitals included; other text leaves the picture in RGB.
    return object->shootMemory(argc > 2 && std::strcmp(argv[2], "GRAYSCALE") == 0);
}
