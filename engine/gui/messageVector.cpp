// MessageVector's store, spectators and dump file.
#include "gui/messageVector.h"

#include "console/callbackText.h"
#include "console/fileObject.h"
#include "console/scriptEscapes.h"
#include "core/log.h"
#include "core/vector.h"
#include "gui/guiMLTags.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps an ordered list of owned text lines and tells spectators of changes to it. Added lines all
// pass through insertLine, and removals through deleteLine, apart from the final release in the
// destructor. The list is changed first and the message sent after, so a callback that reads the
// vector sees the new state. Deletions are announced only while mSendDeleteMessages is on;
// insertions, clearing and the vector's end are told regardless. Callbacks may register or
// unregister spectators, so the code that calls them rechecks the live list.
IMPLEMENT_CONOBJECT(MessageVector);

namespace {

// "%d " of any 32-bit tag, with room to spare.
constexpr U32 TagPrefixBytes = 13;

// The copy includes the terminator and belongs to the line it is put in; deleteLine or the
// destructor frees it with delete[].
char* copyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

MessageVector::~MessageVector() {
    // An embedded vector is never removed from the simulation: its spectators hear of its
    // end here.
    announceDeletion();
    for (MessageLine& line : mLines) {
        delete[] line.text;
        line.tag = -1;
    }
}

bool MessageVector::onAdd() {
    return Parent::onAdd();
}

void MessageVector::onRemove() {
    announceDeletion();
    Parent::onRemove();
}

void MessageVector::announceDeletion() {
    // Makes a second call harmless: after onRemove has emptied the list, the destructor's call
    // finds nobody to tell.
    if (mSpectators.empty()) {
        return;
    }
    // Goes from last to first, so a spectator that drops lines by index stays in step: for three
    // lines it hears 2, 1, 0. The lines themselves are still stored here and can be read.
    if (mSendDeleteMessages) {
        for (U32 index = getNumLines(); index-- > 0;) {
            notifyAll(LineDeleted, index);
        }
    }
    // Must come before the list is emptied, since notifyAll skips whoever is no longer registered.
    notifyAll(VectorDeletion, 0);
    mSpectators.clear();
}

bool MessageVector::isRegistered(void* userData) const {
    return std::any_of(mSpectators.begin(), mSpectators.end(),
                       [userData](const SpectatorRef& ref) { return ref.userData == userData; });
}

void MessageVector::notifyAll(MessageCode code, U32 index) {
    // Walks a copy because a callback may change mSpectators, which would upset iteration over the
    // live list.
    const Vector<SpectatorRef> told = mSpectators;
    for (const SpectatorRef& ref : told) {
        if (isRegistered(ref.userData)) {
            ref.callback(ref.userData, code, index);
        }
    }
}

// Null text is stored as an empty line. The line is in place before the message goes out, so a
// spectator can fetch it with getLine(index).
void MessageVector::insertLine(U32 index, const char* text, S32 tag, S32 extra) {
    const MessageLine line{copyText(text ? text : ""), tag, S32(getAccumulatedTimeMs()), extra};
    mLines.insertAt(index, line);
    notifyAll(LineInserted, index);
}

void MessageVector::deleteLine(U32 index) {
    delete[] mLines[index].text;
    mLines[index].text = nullptr;
    mLines[index].tag = -1;
    mLines.eraseAt(index);
    if (mSendDeleteMessages) {
        notifyAll(LineDeleted, index);
    }
}

void MessageVector::pushBackLine(const char* text, S32 tag, S32 extra) {
    insertLine(getNumLines(), text, tag, extra);
}

void MessageVector::pushFrontLine(const char* text, S32 tag, S32 extra) {
    insertLine(0, text, tag, extra);
}

void MessageVector::popBackLine() {
    if (!mLines.empty()) {
        deleteLine(getNumLines() - 1);
    }
}

bool MessageVector::popFrontLine() {
    if (mLines.empty()) {
        return false;
    }
    deleteLine(0);
    return true;
}

// Deletes from the back so that no remaining line has to move. VectorCleared follows even if the
// vector was empty, and it is the only message when deletions are not announced.
void MessageVector::clear() {
    while (!mLines.empty()) {
        deleteLine(getNumLines() - 1);
    }
    notifyAll(VectorCleared, 0);
}

S32 MessageVector::getLineTag(U32 index) const {
    // The index is unsigned, so a negative number from script arrives as a huge one and is caught
    // here too.
    if (index >= getNumLines()) {
        Con::logError("MessageVector::getLineTag(): out of bounds line");
        return 0;
    }
    return mLines[index].tag;
}

void MessageVector::setLineTag(U32 index, S32 tag) {
    if (index >= getNumLines()) {
        Con::logError("MessageVector::setLineTag(): out of bounds line");
        return;
    }
    mLines[index].tag = tag;
}

S32 MessageVector::getLineIndexByTag(S32 tag, bool fromNewest) const {
    const S32 count = S32(getNumLines());
    for (S32 i = 0; i < count; ++i) {
        const S32 index = fromNewest ? count - 1 - i : i;
        if (mLines[index].tag == tag) {
            return index;
        }
    }
    return -1;
}

S32 MessageVector::getLineTime(S32 index) const {
    // Accepts a negative index so that getTagTime can hand over the -1 of an unknown tag and get
    // 0.
    if (index < 0 || U32(index) >= getNumLines()) {
        return 0;
    }
    return mLines[index].time;
}

S32 MessageVector::getTagTime(S32 tag, bool fromNewest) const {
    return getLineTime(getLineIndexByTag(tag, fromNewest));
}

void MessageVector::collectTags(Vector<S32>& tags, bool fromNewest) const {
    const U32 count = getNumLines();
    for (U32 i = 0; i < count; ++i) {
        const S32 tag = mLines[fromNewest ? count - 1 - i : i].tag;
        // Each tag is added once, at its first appearance: lines tagged 5, 5, 7 give 5 7, or 7 5
        // from the newest. Tags the caller already had in the list count as present.
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            tags.pushBack(tag);
        }
    }
}

S32 MessageVector::getLongestLineLength(S32 maxLines, bool stripMarkup) const {
    const U32 count = getNumLines();
    U32 n = count;
    // A limit above the line count means all lines. So does a negative one, as it becomes a huge
    // unsigned number; 0 gives a length of 0.
    if (maxLines != -1 && U32(maxLines) <= count) {
        if (maxLines < 1) {
            return 0;
        }
        n = U32(maxLines);
    }
    U32 longest = 0;
    if (stripMarkup) {
        Vector<char> stripped;
        for (U32 index = count - n; index < count; ++index) {
            const MLTags::Text text{mLines[index].text, U32(std::strlen(mLines[index].text))};
            // One buffer serves all lines and only grows; the extra byte is for the terminator.
            if (stripped.size() < text.length + 1) {
                stripped.setSize(text.length + 1);
            }
            longest = std::max(longest, MLTags::stripInto(text, true, stripped.data()));
        }
    } else {
        for (U32 index = 0; index < n; ++index) {
            longest = std::max(longest, U32(std::strlen(mLines[index].text)));
        }
    }
    return S32(longest);
}

U32 MessageVector::registerSpectator(SpectatorCallback callback, void* userData) {
    for (U32 i = 0; i < mSpectators.size(); ++i) {
        // The user data alone is the key: a second registration keeps the first callback and gets
        // the existing position.
        if (mSpectators[i].userData == userData) {
            return i;
        }
    }
    mSpectators.pushBack({callback, userData});
    // Taken before the callbacks below, which may change the list.
    const U32 position = U32(mSpectators.size() - 1);
    // Replays the stored lines as insertions so the newcomer catches up. The entry is already in
    // the list, so the loop ends early if the callback unregisters it.
    for (U32 index = 0; index < getNumLines() && isRegistered(userData); ++index) {
        callback(userData, LineInserted, index);
    }
    return position;
}

void MessageVector::unregisterSpectator(void* userData) {
    auto found =
        std::find_if(mSpectators.begin(), mSpectators.end(),
                     [userData](const SpectatorRef& ref) { return ref.userData == userData; });
    if (found == mSpectators.end()) {
        Con::logError(
            "MessageVector::unregisterSpectator: tried to unregister a spectator that isn't "
            "subscribed!");
        return;
    }
    // Copied because the callbacks below may change the list and invalidate the iterator.
    const SpectatorRef ref = *found;
    // Mirrors the replay at registration: the leaving spectator hears its lines go, last first,
    // though the vector keeps them.
    if (mSendDeleteMessages) {
        for (U32 index = getNumLines(); index-- > 0 && isRegistered(userData);) {
            ref.callback(userData, LineDeleted, index);
        }
    }
    // Searched again, as a callback may have moved or already removed the entry.
    found =
        std::find_if(mSpectators.begin(), mSpectators.end(),
                     [userData](const SpectatorRef& each) { return each.userData == userData; });
    if (found != mSpectators.end()) {
        mSpectators.eraseAt(U32(found - mSpectators.begin()));
    }
}

bool MessageVector::dumpToFile(const char* fileName, const char* header, S32 maxLines,
                               bool keepMarkup) {
    const char* name = getObjectName();
    Con::logInfo("Dumping message vector %s to %s...", name ? name : "", fileName);
    FileObject file;
    if (!file.openForWriteMode(fileName, false)) {
        return false;
    }
    if (header) {
        file.writeLineText(header);
    }
    const Con::NumberText count{S32(getNumLines())};
    file.writeLineText(count.text);
    const U32 total = getNumLines();
    const U32 first = U32(maxLines) < total ? total - U32(maxLines) : 0;
    Vector<char> buffer;
    Vector<char> stripped;
    for (U32 index = first; index < total; ++index) {
        const MessageLine& line = mLines[index];
        // Room for any tag and for the longest escape of every character.
        const size_t size = TagPrefixBytes + 4 * std::strlen(line.text) + 1;
        buffer.clear();
        buffer.setSize(U32(size));
        // The longest prefix, "-2147483648 ", has 12 characters and with its terminator just fills
        // the 13 bytes. The escaped text then starts on that terminator.
        const int prefix = std::snprintf(buffer.data(), TagPrefixBytes, "%d ", line.tag);
        expandEscape(buffer.data() + prefix, line.text, S32(size - size_t(prefix)));
        const char* out = buffer.data();
        if (!keepMarkup) {
            const MLTags::Text text{buffer.data(), U32(std::strlen(buffer.data()))};
            if (stripped.size() < text.length + 1) {
                stripped.setSize(text.length + 1);
            }
            MLTags::stripInto(text, false, stripped.data());
            out = stripped.data();
        }
        file.writeLineText(out);
    }
    file.closeFile();
    return true;
}
