// Player: gender and genre, 1-based indices into the datablock's possibleGenders and
// possibleGenres letters (0 for none), and the one-letter texts that animation and
// bone-blend names are built from.
#include "game/player.h"

#include "core/log.h"
#include "game/playerData.h"

#include <cctype>
#include <cstring>

namespace {

// Size of the buffer setGenre puts on its own stack for the call stack text; sizeof passes the
// same limit on to the writer.
constexpr U32 PlayerSocialStyleCallStackBytes = 1024;

// The 1-based index of letter in letters, or 0.
S32 findLetter(const char* letters, char letter, bool ignoreCase) {
    // Letters are null without a datablock, and an empty text arrives as the letter '\0'. Both
    // count as not found.
    if (!letters || !letter) {
        return 0;
    }
    for (U32 i = 0; letters[i]; ++i) {
        // The casts to U8 matter because tolower is undefined for negative values other than EOF,
        // which a plain char above 127 can be. In "fm" the letter 'M' gives 2 when case is ignored
        // and 0 when it is not.
        const bool same = ignoreCase ? std::tolower(U8(letters[i])) == std::tolower(U8(letter))
                                     : letters[i] == letter;
        if (same) {
            return S32(i) + 1;
        }
    }
    return 0;
}

// Keeps a null pointer from reaching a %s in the log calls.
const char* textOr(const char* text, const char* fallback) {
    return text ? text : fallback;
}

} // namespace

void Player::setGender(const char* text) {
    // Null clears the gender to 0. An empty string is different: it is looked up, not found, and
    // leaves the current gender in place.
    if (!text) {
        mGender = 0;
        return;
    }
    const char* letters = mPlayerData ? mPlayerData->possibleGenders : nullptr;
    const S32 index = findLetter(letters, text[0], true);
    if (index == 0) {
        Con::logWarning("Gender \"%s\" not found in possibleGenders %s, not changing", text,
                        textOr(letters, ""));
        return;
    }
    mGender = index;
    onStyleChanged();
}

void Player::setGenre(const char* text) {
    if (!text) {
        mGenre = 0;
        return;
    }
    const char* letters = mPlayerData ? mPlayerData->possibleGenres : nullptr;
    const S32 index = findLetter(letters, text[0], false);
    // A failed lookup leaves mGenre untouched. The script call stack is added to the warning to
    // show which caller passed the text.
    if (index == 0) {
        char stack[PlayerSocialStyleCallStackBytes];
        Con::callStackText(stack, sizeof(stack));
        Con::logWarning("%s() - Genre \"%s\" not found in possibleGenres %s, not changing. %s",
                        "Player::setGenre", text, textOr(letters, ""), stack);
        return;
    }
    mGenre = index;
    // Runs after mGenre is set because bone-blend names are built from the genre letter. setGender
    // has no matching step.
    reassignBlendSlots();
    onStyleChanged();
}

// Shared end of both setters: marks the style for sending and then refreshes what this side
// derives from it.
void Player::onStyleChanged() {
    markServerDirty(StyleMask);
    refreshStyle();
}

// The animation map is looked up at once, while the move map is merely flagged here for a later
// rebuild.
void Player::refreshStyle() {
    lookUpAnimationMap();
    mMoveMapDirty = true;
}

void Player::replayLastNamedAnimation() {
    if (mLastAnimationName) {
        playActionByName(mLastAnimationName, false, true, true, -1.0f, -1.0f);
    }
}

// The buffer belongs to the avatar and is rewritten by the next call, so a caller that keeps the
// text must copy it.
const char* Player::getGenderLetter() const {
    mGenderText[0] = genderLetter();
    mGenderText[1] = '\0';
    return mGenderText;
}

const char* Player::getGenreLetter() const {
    // Clearing both bytes first makes each early return below yield an empty string instead of the
    // previous letter.
    mGenreText[0] = '\0';
    mGenreText[1] = '\0';
    if (mGenre <= 0) {
        return mGenreText;
    }
    if (!mPlayerData) {
        Con::logError("NULL Datablock in getGenre(). %s genre = %d",
                      const_cast<Player*>(this)->debugString(), S32(mGenre));
        return mGenreText;
    }
    const char* letters = mPlayerData->possibleGenres;
    if (!letters || !letters[0]) {
        Con::logError("NULL possibleGendersListin getGenre(). %s genre = %d",
                      const_cast<Player*>(this)->debugString(), S32(mGenre));
        return mGenreText;
    }
    // The index is 1-based, so one equal to the length is still valid: with three letters, 3 is
    // the last and 4 is out of range.
    if (U32(mGenre) > std::strlen(letters)) {
        Con::logError("Out of range genre in getGenre(). %s genre = %d  possible = %s",
                      const_cast<Player*>(this)->debugString(), S32(mGenre), letters);
        return mGenreText;
    }
    mGenreText[0] = genreLetter();
    return mGenreText;
}
