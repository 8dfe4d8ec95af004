// The script methods of Player over its social state: relations, presence, gender and
// genre, roles and permissions, exemptions and display flags.
#include "game/player.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// Base 10 parsing stops at the first character that is not a digit, so "12abc" gives 12. Text
// without leading digits, such as an object's name, gives 0; names are not looked up here.
SimObjectId idFrom(const char* text) {
    return SimObjectId(std::strtoul(text, nullptr, 10));
}

} // namespace

// The argument bounds count the method name and the object, so 3, 3 means exactly one script
// argument, which arrives as argv[2].
ConsoleMethod(Player, addBuddy, void, 3, 3, "") {
    object->addBuddy(idFrom(argv[2]));
}

ConsoleMethod(Player, removeBuddy, void, 3, 3, "") {
    object->removeBuddy(idFrom(argv[2]));
}

ConsoleMethod(Player, addIgnore, void, 3, 3, "") {
    object->addIgnore(idFrom(argv[2]));
}

ConsoleMethod(Player, removeIgnore, void, 3, 3, "") {
    object->removeIgnore(idFrom(argv[2]));
}

ConsoleMethod(Player, dumpBuddies, void, 2, 2, "") {
    object->dumpBuddies();
}

ConsoleMethod(Player, dumpIgnores, void, 2, 2, "") {
    object->dumpIgnores();
}

// Searches this avatar's own buddy list for the id. That is separate from isBuddy, which reads a
// stored flag and takes no id.
ConsoleMethod(Player, hasFavorite, bool, 3, 3, "") {
    return object->isInBuddyList(idFrom(argv[2]));
}

ConsoleMethod(Player, hasIgnore, bool, 3, 3, "") {
    return object->isInIgnoreList(idFrom(argv[2]));
}

ConsoleMethod(Player, getFriends, const char*, 2, 2, "") {
    return object->getFriends();
}

// Reads the flag toward the local member that scripts have set. Adding an id to the buddies list
// is a separate call and does not go through this flag here.
ConsoleMethod(Player, isBuddy, bool, 2, 2, "") {
    return object->social().isBuddy;
}

ConsoleMethod(Player, amFave, bool, 2, 2, "") {
    return object->social().amFave;
}

// Friendship has to run both ways: with isBuddy true and amFave false the result is false.
ConsoleMethod(Player, isFriend, bool, 2, 2, "") {
    return object->social().isBuddy && object->social().amFave;
}

ConsoleMethod(Player, isIgnore, bool, 2, 2, "") {
    return object->social().isIgnore;
}

ConsoleMethod(Player, setBuddy, void, 3, 3, "") {
    object->setBuddy(stringToBool(argv[2]));
}

ConsoleMethod(Player, setAmFave, void, 3, 3, "") {
    object->setAmFave(stringToBool(argv[2]));
}

ConsoleMethod(Player, setIgnore, void, 3, 3, "") {
    object->setIgnore(stringToBool(argv[2]));
}

ConsoleMethod(Player, setAFK, void, 3, 3, "") {
    object->setAFK(stringToBool(argv[2]));
}

ConsoleMethod(Player, getAFK, bool, 2, 2, "") {
    return object->social().away;
}

ConsoleMethod(Player, setAwayMessage, void, 3, 3, "") {
    object->setAwayMessage(argv[2]);
}

ConsoleMethod(Player, getAwayMessage, const char*, 2, 2, "") {
    return object->getAwayMessage();
}

ConsoleMethod(Player, setTyping, void, 3, 3, "") {
    object->setTyping(stringToBool(argv[2]));
}

ConsoleMethod(Player, getTyping, bool, 2, 2, "") {
    return object->social().typing;
}

ConsoleMethod(Player, setTimingOut, void, 3, 3, "") {
    object->setTimingOut(stringToBool(argv[2]));
}

ConsoleMethod(Player, getTimingOut, bool, 2, 2, "") {
    return object->isTimingOut();
}

// Reads 0 until the name display has written a value for this avatar.
ConsoleMethod(Player, getProximityVal, F32, 2, 2, "") {
    return object->social().proximityValue;
}

// Player::setGender looks at the first character alone and ignores its case. A letter the
// datablock does not list leaves the gender as it was, so a script that must know the outcome has
// to read getGender afterwards.
ConsoleMethod(Player, setGender, void, 3, 3, "") {
    object->setGender(argv[2]);
}

// The text lives in a buffer inside the avatar, which the next getGender call on it writes again.
ConsoleMethod(Player, getGender, const char*, 2, 2, "") {
    return object->getGenderLetter();
}

// Unlike setGender, the match is case-sensitive, so "A" does not select a genre listed as "a".
ConsoleMethod(Player, setGenre, void, 3, 3, "") {
    object->setGenre(argv[2]);
}

ConsoleMethod(Player, getGenre, const char*, 2, 2, "") {
    return object->getGenreLetter();
}

// Scripts receive the mask as a signed number: with bit 31 alone set it reads -2147483648. The
// bits themselves are unchanged.
ConsoleMethod(Player, getRolesMask, S32, 2, 2, "") {
    return S32(object->social().rolesMask);
}

// The text goes on unparsed, unlike in setExemptionsMask, so its interpretation belongs to
// Player::setRolesMask.
ConsoleMethod(Player, setRolesMask, void, 3, 3, "") {
    object->setRolesMask(argv[2]);
}

ConsoleMethod(Player, rolesPermissionCheckNoWarn, bool, 3, 3, "") {
    return object->rolesPermissionCheckNoWarn(argv[2]);
}

ConsoleMethod(Player, rolesPermissionCheckWarn, bool, 3, 3, "") {
    return object->checkPermission(argv[2]);
}

// Parsing as signed and then casting accepts the form getExemptionsMask returns: "-1" becomes a
// mask with all 32 bits set.
ConsoleMethod(Player, setExemptionsMask, void, 3, 3, "") {
    object->setExemptionsMask(U32(std::strtol(argv[2], nullptr, 10)));
}

ConsoleMethod(Player, getExemptionsMask, S32, 2, 2, "") {
    return S32(object->social().exemptionsMask);
}

// Takes an index and a truth value, hence four arguments. An index text without digits parses as 0
// and so addresses index 0.
ConsoleMethod(Player, setExemption, void, 4, 4, "") {
    object->setExemption(S32(std::strtol(argv[2], nullptr, 10)), stringToBool(argv[3]));
}

ConsoleMethod(Player, getExemption, bool, 3, 3, "") {
    return object->getExemption(S32(std::strtol(argv[2], nullptr, 10)));
}

// The sign is kept in parsing, so the NoDisplayPoints value of -999 can be passed from script like
// an ordinary number.
ConsoleMethod(Player, setDisplayPoints, void, 3, 3, "") {
    object->setDisplayPoints(S32(std::strtol(argv[2], nullptr, 10)));
}

ConsoleMethod(Player, setHalloweenFootprint, void, 3, 3, "") {
    object->setHalloweenFootprint(stringToBool(argv[2]));
}

ConsoleMethod(Player, setShowOnRadar, void, 3, 3, "") {
    object->setShowOnRadar(stringToBool(argv[2]));
}

ConsoleMethod(Player, getShowOnRadar, bool, 2, 2, "") {
    return object->social().showOnRadar;
}

ConsoleMethod(Player, setCanHandleMusicRequest, void, 3, 3, "") {
    object->setCanHandleMusicRequest(stringToBool(argv[2]));
}

ConsoleMethod(Player, getCanHandleMusicRequest, bool, 2, 2, "") {
    return object->social().canHandleMusicRequest;
}

ConsoleMethod(Player, setAffinityLevel, void, 3, 3, "") {
    object->setAffinityLevel(S32(std::strtol(argv[2], nullptr, 10)));
}

ConsoleMethod(Player, getAffinityLevel, S32, 2, 2, "") {
    return object->social().affinityLevel;
}

ConsoleMethod(Player, setForwardSpeedScale, void, 3, 3, "") {
    object->setForwardSpeedScale(F32(std::strtod(argv[2], nullptr)));
}

ConsoleMethod(Player, getForwardSpeedScale, F32, 2, 2, "") {
    return object->getForwardSpeedScale();
}

// Both conditions must hold. An avatar whose view state is not InView reads false here even if the
// high-fidelity getter still answers true.
ConsoleMethod(Player, getHighFidelityVisible, bool, 2, 2, "") {
    return object->getHighFidelityVisible() && object->wasDrawnLastFrame();
}
