// The display device base: resolution lists and the stepping between them.
#include "platform/displayDevice.h"

#include "platform/platformString.h"
#include "platform/platformVideo.h"

#include <algorithm>

namespace {

// The window sizes every device offers beside its hardware modes (362, not 360).
const Resolution kWindowSizes[] = {
    {480, 272, 16}, {480, 272, 32}, {640, 362, 16}, {640, 362, 32}, {960, 544, 16}, {960, 544, 32},
};

// Both limits are inclusive: clipModes keeps 1152 x 864 itself but drops 1280 x 720 for its width
// alone.
constexpr U32 ClipHighWidth = 1152;
constexpr U32 ClipHighHeight = 864;
// Enough for three 10-digit numbers, two spaces, a tab and the terminator, 34 characters in total.
constexpr U32 ResolutionTextSize = 48;

} // namespace

bool DisplayDevice::setRes(U32 width, U32 height, U32 bpp) {
    return setScreenMode(width, height, bpp, Video::isFullScreen(), false, true);
}

bool DisplayDevice::toggleFullScreen() {
    const Resolution current = Video::getResolution();
    return setScreenMode(current.width, current.height, current.bpp, !Video::isFullScreen(), false,
                         true);
}

bool DisplayDevice::supportsResolution(U32 width, U32 height, U32 bpp,
                                       const std::vector<Resolution>* list) const {
    // A null list means mModes; an empty list that is passed in is searched as given and yields
    // false.
    const std::vector<Resolution>& searched = list ? *list : mModes;
    const Resolution wanted = {width, height, bpp};
    return std::find(searched.begin(), searched.end(), wanted) != searched.end();
}

U32 DisplayDevice::appendResolutions(const std::vector<Resolution>& list) {
    U32 appended = 0;
    for (const Resolution& entry : list) {
        // The check runs against mModes as it grows, so duplicates within list are dropped as
        // well.
        if (!supportsResolution(entry.width, entry.height, entry.bpp)) {
            mModes.push_back(entry);
            ++appended;
        }
    }
    return appended;
}

void DisplayDevice::fillResolutionList() {
    // The copy must be taken before the window sizes are appended to mModes, or they would count
    // as hardware modes. A repeated call replaces this copy but adds the window sizes to
    // mWindowSizes again.
    mHardwareModes = mModes;
    mWindowSizes.insert(mWindowSizes.end(), std::begin(kWindowSizes), std::end(kWindowSizes));
}

// Walks down from the last entry to the second: the first at the current depth, no wider, and
// of another height; else the first entry.
bool DisplayDevice::prevResolution() {
    if (mModes.empty()) {
        return false;
    }
    const Resolution current = Video::getResolution();
    Resolution chosen = mModes.front();
    // Stopping at 1 keeps the unsigned index from wrapping below zero, and a single entry skips
    // the loop. With 640x480, 800x600 and 1024x768 at one depth and 800x600 current, nothing
    // matches and the first entry, 640x480, is the step down. The walk relies on the list running
    // from small to large.
    for (size_t index = mModes.size() - 1; index >= 1; --index) {
        const Resolution& entry = mModes[index];
        if (entry.bpp == current.bpp && entry.width <= current.width &&
            entry.height != current.height) {
            chosen = entry;
            break;
        }
    }
    return stepTo(chosen);
}

// Walks up from the first entry to the second-to-last: the first at the current depth, no
// narrower, and of another height; else the last entry.
bool DisplayDevice::nextResolution() {
    if (mModes.empty()) {
        return false;
    }
    const Resolution current = Video::getResolution();
    Resolution chosen = mModes.back();
    // Written as index + 1 so that nothing is subtracted from the unsigned size. The last entry
    // needs no visit, being the fallback already.
    for (size_t index = 0; index + 1 < mModes.size(); ++index) {
        const Resolution& entry = mModes[index];
        if (entry.bpp == current.bpp && entry.width >= current.width &&
            entry.height != current.height) {
            chosen = entry;
            break;
        }
    }
    return stepTo(chosen);
}

bool DisplayDevice::stepTo(const Resolution& chosen) {
    // The fallback entry is chosen without regard to depth, so it is checked here; a mismatch
    // leaves the mode unchanged and reports false.
    if (chosen.bpp != Video::getResolution().bpp) {
        return false;
    }
    return Video::setResolution(chosen.width, chosen.height, chosen.bpp);
}

void DisplayDevice::clipModes(bool clipHigh, bool only16) {
    // remove_if keeps the order of the remaining modes, on which prevResolution and nextResolution
    // depend. The two filters work independently, and mHardwareModes and mWindowSizes are not
    // touched.
    mModes.erase(std::remove_if(mModes.begin(), mModes.end(),
                                [&](const Resolution& mode) {
                                    return (clipHigh && (mode.width > ClipHighWidth ||
                                                         mode.height > ClipHighHeight)) ||
                                           (only16 && mode.bpp == 32);
                                }),
                 mModes.end());
}

std::string DisplayDevice::getResolutionListText(bool clipHigh, bool only16) {
    clipModes(clipHigh, only16);
    std::string text;
    for (const Resolution& mode : mModes) {
        char entry[ResolutionTextSize];
        formatBuffer(entry, sizeof(entry), "%u %u %u\t", mode.width, mode.height, mode.bpp);
        text += entry;
    }
    // Drops the tab after the last mode; the test is needed because pop_back on an empty string is
    // undefined.
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}
