// GuiMLTextCtrl's fields, text buffer, life, selection, scroll-parent operations and the
// font and bitmap caches.
#include "gui/guiMLTextCtrl.h"

#include "audio/audio.h"
#include "audio/audioProfile.h"
#include "console/callStack.h"
#include "console/consoleTypes.h"
#include "console/consoleTypeText.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/gFont.h"
#include "gui/guiScrollCtrl.h"
#include "platform/platformInput.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// Holds the text of a mark-up control, with its cursor, selection and caches of fonts and bitmaps.
// Edits change the buffer and mark the layout dirty; the layout itself runs later from
// frameUpdate, or at once through forceReflow. The buffer is kept NUL-terminated at mTextLength,
// and a positive mMaxChars counts that terminator. Fonts and bitmaps named by the text are looked
// up in linked lists first and loaded on a miss. Sleeping frees both caches and the layout, and
// waking asks for a new one.
IMPLEMENT_CONOBJECT(GuiMLTextCtrl);

GFont* GuiMLTextCtrl::FontEntry::getFont() const {
    return GFont::fromEntry(font.getEntry());
}

GuiMLTextCtrl::GuiMLTextCtrl()
    : mInitialText(gInternedEmpty), mLayoutChunks(ChunkBlockBytes),
      mResourceChunks(ChunkBlockBytes) {
    mActive = true;
    mCanHilite = 0;
    // Stays null when there is no such object or it is not an AudioProfile; playDeniedSound is
    // then silent.
    mDeniedSound = dynamic_cast<AudioProfile*>(Sim::lookupObject("InputDeniedSound"));
    reserveText(BufferStepBytes);
}

GuiMLTextCtrl::~GuiMLTextCtrl() {
    freeResources();
    delete[] mText;
}

void GuiMLTextCtrl::registerFields() {
    typedef GuiMLTextCtrl C;
    Parent::registerFields();
    declareScalarField("lineSpacing", TypeS32, Offset(mLineSpacing, C));
    declareScalarField("allowColorChars", TypeBool, Offset(mAllowColorChars, C));
    declareScalarField("maxChars", TypeS32, Offset(mMaxChars, C));
    declareScalarField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, C));
    // This field is the starting text, separate from the live buffer. Writing it changes the
    // displayed text when onAdd or inspectPostApply copies it over.
    declareScalarField("text", TypeCaseString, Offset(mInitialText, C));
    declareScalarField("stripTagsOnCopy", TypeBool, Offset(mStripTagsOnCopy, C));
    declareScalarField("selectionStart", TypeS32, Offset(mSelectionStart, C));
    declareScalarField("selectionEnd", TypeS32, Offset(mSelectionEnd, C));
    declareScalarField("selectionActive", TypeBool, Offset(mSelectionActive, C));
    declareScalarField("autoDetectLinks", TypeBool, Offset(mAutoDetectLinks, C));
    declareScalarField("stripGamelink", TypeBool, Offset(mStripGamelink, C));
}

// ---- Life ---------------------------------------------------------------------------------

bool GuiMLTextCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Text that was set before registration takes precedence over the field.
    if (mTextLength == 0 && mInitialText && *mInitialText) {
        setText(mInitialText, U32(std::strlen(mInitialText)), true);
    }
    return true;
}

void GuiMLTextCtrl::inspectPostApply() {
    Parent::inspectPostApply();
    if (mInitialText && *mInitialText) {
        setText(mInitialText, U32(std::strlen(mInitialText)), true);
    }
}

bool GuiMLTextCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // onSleep freed the layout, so it has to be built again before the control can show its text.
    mLayoutDirty = true;
    return true;
}

void GuiMLTextCtrl::onSleep() {
    freeResources();
    Parent::onSleep();
}

void GuiMLTextCtrl::onParentResized(const Point2I& oldParentExtent,
                                    const Point2I& newParentExtent) {
    Parent::onParentResized(oldParentExtent, newParentExtent);
    mLayoutDirty = true;
}

void GuiMLTextCtrl::frameUpdate() {
    if (mLayoutDirty) {
        layoutText();
    }
}

void GuiMLTextCtrl::setValue(const char* value) {
    // The value must not be null, since strlen reads it.
    setText(value, U32(std::strlen(value)), true);
}

void GuiMLTextCtrl::forceReflow() {
    if (!mAwake) {
        Con::logError("GuiMLTextCtrl::forceReflow can only be called on visible controls. %s",
                      Con::getCallStackString(-1, nullptr, 0));
        return;
    }
    layoutText();
}

// ---- The buffer ---------------------------------------------------------------------------

void GuiMLTextCtrl::reserveText(U32 capacity) {
    // The buffer grows but does not shrink here. Because the new capacity exceeds the old one,
    // there is room for the text and its terminator.
    if (capacity <= mTextCapacity) {
        return;
    }
    char* grown = new char[capacity];
    if (mText) {
        std::memcpy(grown, mText, mTextLength);
    }
    grown[mTextLength] = '\0';
    delete[] mText;
    mText = grown;
    mTextCapacity = capacity;
}

void GuiMLTextCtrl::setText(const char* text, U32 length, bool relayout) {
    if (mMaxChars > 0) {
        // With mMaxChars 10 at most 9 characters are kept, and the rest are dropped without the
        // denied sound.
        length = std::min(length, U32(mMaxChars - 1));
    }
    const U32 capacity = ((length + 1) / BufferStepBytes + 1) * BufferStepBytes;
    char* buffer = new char[capacity];
    // The copy is made before the old buffer is deleted, so text may point into the current one.
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    delete[] mText;
    mText = buffer;
    mTextCapacity = capacity;
    mTextLength = length;
    // Without relayout the cursor, selection and scroll position keep their old values, so the
    // caller has to follow up with a call that lays out.
    if (relayout) {
        mCursorPosition = 0;
        clearSelection();
        mLayoutDirty = true;
        scrollToTop();
    }
}

void GuiMLTextCtrl::addText(const char* text, U32 length, bool relayout, bool scrollToBottom) {
    if (!mText) {
        setText(text, length, relayout);
        return;
    }
    if (mMaxChars > 0) {
        // The comparison guards the unsigned subtraction. With mMaxChars 10, a length of 7 leaves
        // room for 2 and a length of 9 leaves 0.
        const U32 room = mTextLength + 1 < U32(mMaxChars) ? U32(mMaxChars) - 1 - mTextLength : 0;
        length = std::min(length, room);
    }
    reserveText(((length + mTextCapacity + 1) / BufferStepBytes + 1) * BufferStepBytes);
    // Here text must not point into this control's buffer, because reserveText may just have freed
    // it.
    std::memcpy(mText + mTextLength, text, length);
    mTextLength += length;
    mText[mTextLength] = '\0';
    if (relayout) {
        mLayoutDirty = true;
        // Recorded instead of scrolling now, as the new text has not been laid out yet. A later
        // append with relayout replaces the request, even with false.
        mScrollToBottomRequest = scrollToBottom;
    }
}

void GuiMLTextCtrl::insertChars(const char* text, U32 count, U32 position) {
    position = std::min(position, mTextLength);
    const U32 offered = count;
    if (mMaxChars > 0) {
        const U32 room = mTextLength + 1 < U32(mMaxChars) ? U32(mMaxChars) - 1 - mTextLength : 0;
        count = std::min(count, room);
    }
    if (count == 0) {
        // The sound plays when nothing fits at all. An insertion that fits in part is shortened
        // silently.
        if (offered > 0) {
            playDeniedSound();
        }
        return;
    }
    reserveText(((count + mTextCapacity + 1) / BufferStepBytes + 1) * BufferStepBytes);
    // The ranges can overlap, hence memmove. The tail moves up first to open the gap that memcpy
    // fills.
    std::memmove(mText + position + count, mText + position, mTextLength - position);
    std::memcpy(mText + position, text, count);
    mTextLength += count;
    mText[mTextLength] = '\0';
    // A cursor at the insertion point moves too: inserting "cd" at 2 with the cursor at 2 leaves
    // it at 4, behind the new characters.
    if (mCursorPosition >= S32(position)) {
        mCursorPosition += S32(count);
    }
    mLayoutDirty = true;
}

// Both ends are inclusive. Deleting 1 to 3 from "abcdef" removes 3 characters, moves 2 down and
// leaves "aef"; a cursor at 5 goes to 2, and one at 2 goes to 1.
void GuiMLTextCtrl::deleteChars(U32 first, U32 last) {
    if (first > last || first >= mTextLength) {
        return;
    }
    last = std::min(last, mTextLength - 1);
    const U32 removed = last - first + 1;
    std::memmove(mText + first, mText + last + 1, mTextLength - last - 1);
    mTextLength -= removed;
    mText[mTextLength] = '\0';
    if (mCursorPosition > S32(last)) {
        mCursorPosition -= S32(removed);
    } else if (mCursorPosition >= S32(first)) {
        mCursorPosition = S32(first);
    }
    mLayoutDirty = true;
}

void GuiMLTextCtrl::playDeniedSound() {
    if (mDeniedSound) {
        alxPlay(alxCreateSource(mDeniedSound));
    }
}

const char* GuiMLTextCtrl::getTextContent() const {
    // The extra byte is the terminator. The caller gets a copy in a return buffer, so later edits
    // do not change it.
    return mTextLength == 0 ? "" : Con::copyToReturnText(mText, mTextLength + 1);
}

// Returns true when the position had to be clamped. A position equal to the text length is valid,
// behind the last character, and returns false.
bool GuiMLTextCtrl::setCursorPosition(S32 position) {
    if (position < 0) {
        mCursorPosition = 0;
        return true;
    }
    if (position > S32(mTextLength)) {
        mCursorPosition = S32(mTextLength);
        return true;
    }
    mCursorPosition = position;
    return false;
}

// Orders the two ends but leaves mSelectionActive as it was.
void GuiMLTextCtrl::setSelection(S32 first, S32 last) {
    mSelectionStart = std::min(first, last);
    mSelectionEnd = std::max(first, last);
}

void GuiMLTextCtrl::selectAll() {
    mSelectionStart = 0;
    // The end is inclusive, so empty text gives -1, which copySelectionToClipboard treats as
    // nothing to copy.
    mSelectionEnd = S32(mTextLength) - 1;
    mSelectionActive = 1;
}

void GuiMLTextCtrl::clearSelection() {
    mSelectionActive = 0;
    mSelectionStart = 0;
    mSelectionEnd = 0;
}

void GuiMLTextCtrl::copySelectionToClipboard(S32 first, S32 last) {
    // The selection is script-set: only the characters of the text are copied.
    first = std::max(first, 0);
    last = std::min(last, S32(mTextLength) - 1);
    if (first > last) {
        return;
    }
    const MLTags::Text piece{mText + first, U32(last - first + 1)};
    Vector<char> copy;
    // One byte more than the piece, which is the least that stripInto requires of its output.
    copy.setSize(piece.length + 1);
    if (mStripTagsOnCopy) {
        MLTags::stripInto(piece, false, copy.data());
    } else {
        std::memcpy(copy.data(), piece.chars, piece.length);
        copy[piece.length] = '\0';
    }
    setClipboardText(copy.data());
}

// ---- The scroll parent --------------------------------------------------------------------

namespace {

GuiScrollCtrl* scrollParentOf(GuiControl* control) {
    // Only the direct parent counts. Without a scroll control there, the scrolling methods do
    // nothing and isScrolledToBottom returns false.
    return dynamic_cast<GuiScrollCtrl*>(control->getParent());
}

} // namespace

void GuiMLTextCtrl::scrollToTag(S32 id) {
    GuiScrollCtrl* scroll = scrollParentOf(this);
    if (!scroll) {
        return;
    }
    // The first anchor in the list with this id wins.
    for (const LineAnchor* anchor = mAnchors; anchor; anchor = anchor->next) {
        if (anchor->id == id) {
            scroll->scrollRectVisible(0, anchor->y, 1, 1);
            return;
        }
    }
    Con::logWarning("GuiMLTextCtrl::scrollToTag - tag id %d not found!", id);
}

void GuiMLTextCtrl::scrollToTop() {
    if (GuiScrollCtrl* scroll = scrollParentOf(this)) {
        mCursorPosition = 0;
        scroll->scrollRectVisible(0, 0, 0, 0);
    }
}

void GuiMLTextCtrl::scrollToBottom() {
    if (GuiScrollCtrl* scroll = scrollParentOf(this)) {
        mCursorPosition = S32(mTextLength);
        scroll->scrollToBottom();
    }
}

bool GuiMLTextCtrl::isScrolledToBottom(S32 slack) {
    GuiScrollCtrl* scroll = scrollParentOf(this);
    return scroll && scroll->isAtBottom(slack);
}

// ---- Fonts and bitmaps --------------------------------------------------------------------

namespace {

// A face from the text names a file of the font cache: it stays in its folder.
bool isSafeFace(const char* face, U32 length) {
    for (U32 i = 0; i < length; ++i) {
        if (face[i] == '/' || face[i] == '\\' || face[i] == '\0' ||
            (face[i] == '.' && i + 1 < length && face[i + 1] == '.')) {
            return false;
        }
    }
    return true;
}

// A bitmap name from the text is a path under the resource folders: no ".." part and no
// root.
bool isSafeBitmapName(const char* name, U32 length) {
    if (length == 0 || name[0] == '/' || name[0] == '\\') {
        return false;
    }
    U32 partStart = 0;
    // Runs one step past the last character so that the final part is tested too. In "ui/../x" the
    // part starting at 3 ends at 5, has length 2 and is refused; "a..b" passes, since there the
    // dots are not a whole part.
    for (U32 i = 0; i <= length; ++i) {
        if (i == length || name[i] == '/' || name[i] == '\\') {
            if (i - partStart == 2 && name[partStart] == '.' && name[partStart + 1] == '.') {
                return false;
            }
            partStart = i + 1;
        } else if (name[i] == '\0' || name[i] == ':') {
            return false;
        }
    }
    return true;
}

} // namespace

GuiMLTextCtrl::FontEntry* GuiMLTextCtrl::findFont(const char* face, U32 faceLength, S32 size) {
    for (FontEntry* entry = mFonts; entry; entry = entry->next) {
        // The lengths are compared first, so memcmp stays within both names; face need not be
        // NUL-terminated.
        if (entry->faceLength == faceLength && entry->size == size &&
            std::memcmp(entry->faceName, face, faceLength) == 0) {
            return entry;
        }
    }
    if (!isSafeFace(face, faceLength)) {
        return nullptr;
    }
    const std::string name(face, size_t(faceLength));
    const char* folder = Con::getVariableValue("$GUI::fontCacheDirectory");
    ResourceObject* acquired = GFont::acquire(name.c_str(), U32(size), folder);
    GFont* font = GFont::fromEntry(acquired);
    // A font without glyphs counts as a failure. The local handle takes the acquired entry so that
    // it is released on return. Failures are not cached, so the next lookup tries again.
    if (!font || font->glyphs.empty()) {
        ResourceHandle release(acquired);
        return nullptr;
    }
    // The entry lives in chunk memory: it must not be deleted, and freeResources runs its
    // destructor by hand.
    auto* entry = new (mResourceChunks.allocate(sizeof(FontEntry))) FontEntry();
    entry->faceName = static_cast<char*>(mResourceChunks.allocate(faceLength + 1));
    std::memcpy(entry->faceName, name.data(), faceLength + 1);
    entry->faceLength = faceLength;
    entry->size = size;
    entry->font.assign(acquired);
    entry->next = mFonts;
    mFonts = entry;
    return entry;
}

GuiMLTextCtrl::BitmapEntry* GuiMLTextCtrl::findBitmap(const char* name, U32 nameLength) {
    for (BitmapEntry* entry = mBitmaps; entry; entry = entry->next) {
        if (entry->nameLength == nameLength && std::memcmp(entry->name, name, nameLength) == 0) {
            return entry;
        }
    }
    if (!isSafeBitmapName(name, nameLength)) {
        return nullptr;
    }
    StringTableEntry interned = StringTable::global()->internN(name, nameLength, false);
    TextureHandle texture(interned, KindBitmap);
    if (texture.isNull()) {
        return nullptr;
    }
    auto* entry = new (mResourceChunks.allocate(sizeof(BitmapEntry))) BitmapEntry();
    // The interned string is stored, not the caller's pointer, which may lead into a text buffer
    // that the next edit replaces.
    entry->name = interned;
    entry->nameLength = nameLength;
    entry->texture = texture;
    entry->next = mBitmaps;
    mBitmaps = entry;
    return entry;
}

void GuiMLTextCtrl::freeResources() {
    for (FontEntry* entry = mFonts; entry;) {
        // The link is read before the destructor runs, because the entry must not be used
        // afterwards.
        FontEntry* next = entry->next;
        entry->~FontEntry();
        entry = next;
    }
    for (BitmapEntry* entry = mBitmaps; entry;) {
        BitmapEntry* next = entry->next;
        entry->~BitmapEntry();
        entry = next;
    }
    mFonts = nullptr;
    mBitmaps = nullptr;
    // The destructors have to run before their memory goes. Pointers obtained from findFont and
    // findBitmap are invalid from here on, and the dirty mark set below makes the next frameUpdate
    // lay out afresh.
    mResourceChunks.freeBlocks();
    freeLayout();
    mLayoutDirty = true;
}
