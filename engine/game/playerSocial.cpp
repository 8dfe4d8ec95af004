// Player: buddy and ignore lists, relation flags, presence, roles and permission checks,
// exemptions and the display flags of its social state. Changes on the server mark the
// update bits that carry them to clients; on a client they stay local.
#include "game/player.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "game/playerNetState.h"
#include "game/roles.h"
#include "platform/platformString.h"
#include "sim/taggedStringTable.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr U32 PlayerSocialCallStackBytes = 1024;
// Has to hold the player's text, the permission, the role names and a call stack of up to
// PlayerSocialCallStackBytes together.
constexpr U32 PermissionLineBytes = 4096;

// Ids in the lists can outlive their objects or belong to something else, so callers must expect
// null. The class check is what makes the static cast valid.
Player* playerById(SimObjectId id) {
    SimObject* object = Sim::lookupObjectById(id);
    return object && object->isClassPlayer() ? static_cast<Player*>(object) : nullptr;
}

bool listHas(const Vector<SimObjectId>& list, SimObjectId id) {
    return list.contains(id);
}

// Removes the first occurrence, keeping the order of the rest.
void listRemove(Vector<SimObjectId>& list, SimObjectId id) {
    for (U32 i = 0; i < list.size(); ++i) {
        if (list[i] == id) {
            list.eraseAt(i);
            return;
        }
    }
}

} // namespace

// Setters shared by server and client call this instead of markDirty, which makes the marking a
// no-op on a client.
void Player::markServerDirty(U32 bits) {
    if (isServerObject()) {
        markDirty(bits);
    }
}

// The bits are set on the other player's object, not on this one. An id that resolves to no player
// is ignored.
void Player::markPlayerDirty(SimObjectId id, U32 bits) {
    if (Player* other = playerById(id)) {
        other->markServerDirty(bits);
    }
}

// ---- Buddies and ignores ------------------------------------------------------------------

bool Player::isInBuddyList(SimObjectId id) const {
    // A bot answers true for every id, so addBuddy never appends to a bot's list, and getFriends
    // counts a listed bot as returning the friendship.
    return mIsBot || listHas(mSocial.buddies, id);
}

bool Player::isInIgnoreList(SimObjectId id) const {
    return listHas(mSocial.ignores, id);
}

void Player::addBuddy(SimObjectId id) {
    if (id == 0) {
        Con::logWarning("addBuddy called with 0. %s", debugString());
        return;
    }
    if (!isInBuddyList(id)) {
        mSocial.buddies.pushBack(id);
    }
    // Both players are marked even if the id was listed already. The id need not belong to a
    // present player: it is stored all the same, and only the marking of the other side is
    // skipped.
    markPlayerDirty(id, SocialMask);
    markServerDirty(SocialMask);
}

void Player::removeBuddy(SimObjectId id) {
    if (id == 0) {
        Con::logWarning("removeBuddy called with 0. %s", debugString());
        return;
    }
    // An id that is not listed leaves the list unchanged, but the marks below are still set.
    listRemove(mSocial.buddies, id);
    markPlayerDirty(id, SocialMask);
    markServerDirty(SocialMask);
}

void Player::addIgnore(SimObjectId id) {
    if (id == 0) {
        Con::logWarning("addIgnore called with 0. %s", debugString());
        return;
    }
    if (!isInIgnoreList(id)) {
        mSocial.ignores.pushBack(id);
    }
    markPlayerDirty(id, SocialMask | ChatPreviewMask);
    markServerDirty(ChatPreviewMask);
}

void Player::removeIgnore(SimObjectId id) {
    if (id == 0) {
        Con::logWarning("removeIgnore called with 0. %s", debugString());
        return;
    }
    listRemove(mSocial.ignores, id);
    markPlayerDirty(id, SocialMask);
}

// Builds a space-separated list of those buddies who also list this player. With buddies 12, 15
// and 20, of whom only 12 and 20 list this player back, the result is "12 20". Ids without an
// object or of a non-player are logged and left out, but stay in the list.
const char* Player::getFriends() {
    char stack[PlayerSocialCallStackBytes];
    std::string text;
    for (SimObjectId id : mSocial.buddies) {
        SimObject* object = Sim::lookupObjectById(id);
        if (!object) {
            Con::callStackText(stack, sizeof(stack));
            Con::logError("%s() - invalid player ID: %d. %s", "Player::getFriends", S32(id),
                          stack);
            continue;
        }
        if (!object->isClassPlayer()) {
            Con::callStackText(stack, sizeof(stack));
            Con::logError("%s() - non-player object: %d. %s", "Player::getFriends", S32(id),
                          stack);
            continue;
        }
        if (static_cast<Player*>(object)->isInBuddyList(getId())) {
            text += text.empty() ? "" : " ";
            text += std::to_string(id);
        }
    }
    // The size needs one more byte than the text, as the copy includes the terminator.
    char* result = Con::allocReturnString(U32(text.size()) + 1);
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

// The three texts are format strings: title and empty take one string, entry takes an integer and
// then a string. Another order of placeholders would read the wrong arguments.
void Player::dumpRelationList(const Vector<SimObjectId>& list, const char* title,
                              const char* empty, const char* entry) {
    if (list.empty()) {
        Con::logInfoIn(Con::LogSystem::Relations, empty, debugString());
        return;
    }
    Con::logInfoIn(Con::LogSystem::Relations, title, debugString());
    for (U32 i = 0; i < list.size(); ++i) {
        if (Player* other = playerById(list[i])) {
            // The number is the position in the list, so it skips values where an id no longer
            // resolves to a player.
            Con::logInfoIn(Con::LogSystem::Relations, entry, S32(i), other->debugString());
        }
    }
}

void Player::dumpBuddies() {
    dumpRelationList(mSocial.buddies, "Buddies for %s", "Buddies for %s - no buddies, so sad.",
                     "buddy# %3d %s");
}

void Player::dumpIgnores() {
    dumpRelationList(mSocial.ignores, "Ignores for %s", "Ignores for %s - no ignores!",
                     "ignore# %3d %s");
}

void Player::setBuddy(bool on) {
    mSocial.isBuddy = on;
    // The flag is stored first so that the script method already sees the new value. It runs on
    // every call, changed or not. The count passed includes the method name, hence 1 for a call
    // without arguments.
    Con::executeObjectMethod(this, 1, "onGotBuddyStatus");
}

void Player::setAmFave(bool on) {
    mSocial.amFave = on;
    Con::executeObjectMethod(this, 1, "onGotFaveStatus");
}

// ---- Presence -----------------------------------------------------------------------------

void Player::setAFK(bool away) {
    // Only a real change marks the update, so repeated calls with the same value cause no network
    // traffic.
    if (mSocial.away != away) {
        mSocial.away = away;
        markServerDirty(SocialMask);
    }
}

void Player::setTimingOut(bool timingOut) {
    if (mTimingOut != timingOut) {
        mTimingOut = timingOut;
        markServerDirty(SocialMask);
    }
}

void Player::setAwayMessage(const char* text) {
    TaggedStringTable* table = TaggedStringTable::get();
    // Null or empty text keeps the current message; it does not clear it.
    if (!text || !text[0] || !table) {
        return;
    }
    U32 tag = 0;
    if (text[0] == TaggedStringTable::TagMarker) {
        tag = TaggedStringTable::parseTag(text, false);
        // The tag must be checked before addRef, since text from a caller can name a tag that is
        // no longer in the table.
        if (!table->isLive(tag)) {
            Con::logWarning("Player::setAwayMessage: no tagged string %s. %s", text + 1,
                            debugString());
            return;
        }
        table->addRef(tag);
    } else {
        tag = table->intern(text);
    }
    // Both branches above leave this call with a reference of its own. If the message is
    // unchanged, the player already holds one for that tag, so the extra one is given back and no
    // update is marked.
    if (tag == mSocial.awayMessageTag) {
        table->release(tag, false);
        return;
    }
    // The old reference is released only after the new one is taken, and the new one now belongs
    // to mSocial.awayMessageTag.
    table->release(mSocial.awayMessageTag, false);
    mSocial.awayMessageTag = tag;
    markServerDirty(SocialMask);
}

// Never returns null: a missing table, a zero tag or a tag without text gives an empty string.
const char* Player::getAwayMessage() const {
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* text = table && mSocial.awayMessageTag ? table->textOf(mSocial.awayMessageTag)
                                                       : nullptr;
    return text ? text : "";
}

// Takes over the caller's reference: none is added here, yet the next change of message releases
// one. Unlike setAwayMessage, it marks nothing for the network.
void Player::setAwayMessageTag(U32 tag) {
    if (TaggedStringTable* table = TaggedStringTable::get()) {
        table->release(mSocial.awayMessageTag, false);
    }
    mSocial.awayMessageTag = tag;
}

// ---- Roles and permissions ----------------------------------------------------------------

void Player::setRolesMask(const char* text) {
    // Base 0 lets the prefix choose the number system: "16" is 16, "0x10" is also 16 and "010" is
    // 8. Null or text without a leading number gives 0, which means no role bits.
    mSocial.rolesMask = U32(std::strtoul(text ? text : "0", nullptr, 0));
    if (isServerObject()) {
        markDirty(RolesUpdateMask);
        const Con::NumberText mask{U32(mSocial.rolesMask)};
        // The count of 2 covers the method name and its one argument. The mask is stored before
        // the call, so checks made from the callback use the new roles.
        Con::executeObjectMethod(this, 2, "rolesMaskCallback", mask.text);
    }
}

bool Player::rolesPermissionCheckNoWarn(const char* permission) const {
    return Roles::permissionCheck(permission, mSocial.rolesMask);
}

bool Player::checkPermission(const char* permission) {
    const bool granted = rolesPermissionCheckNoWarn(permission);
    char stack[PlayerSocialCallStackBytes];
    // On a ghost both outcomes are logged, with a different code for each, and the answer is still
    // returned. The call stack is added only when the script variable is set.
    if (isGhost()) {
        const char* code = granted ? "error #60017" : "error #23054";
        if (Con::getVariableBool("VRN::DevMode", false)) {
            Con::callStackText(stack, sizeof(stack));
            Con::logErrorIn(Con::LogSystem::Security, "%s %s", code, stack);
        } else {
            Con::logErrorIn(Con::LogSystem::Security, "%s", code);
        }
        return granted;
    }
    if (granted) {
        return true;
    }
    char roles[Roles::StringsBufferSize];
    Roles::getStrings(mSocial.rolesMask, roles, sizeof(roles));
    Con::callStackText(stack, sizeof(stack));
    char line[PermissionLineBytes];
    // The line is built once because both the log and the script function need it. It is then
    // logged through "%s", so that a percent sign in a name or in the stack is not taken as a
    // placeholder.
    formatBuffer(line, sizeof(line), "%s failed permissions check for \"%s\" - has \"%s\" - %s",
                 debugString(), permission ? permission : "", roles, stack);
    Con::logErrorIn(Con::LogSystem::Security, "%s", line);
    Con::executeFunction(3, "appendLogLine", "cheaters", line);
    return false;
}

// ---- Exemptions and display flags ---------------------------------------------------------

void Player::setExemptionsMask(U32 mask) {
    if (mask >> PlayerSocialState::ExemptionBits) {
        Con::logError("Invalid pzExemptionMask: %8X, using %8X", mask, mask & 0xFF);
    }
    // Just the low eight bits are stored, so 0x1FF becomes 0xFF.
    mSocial.exemptionsMask = mask & 0xFF;
    markServerDirty(SocialMask);
}

void Player::setExemption(S32 bit, bool on) {
    // Masking with 31 keeps the shift defined for any argument. From a mask of 0x05, switching bit
    // 1 on gives 0x07 and switching bit 0 off gives 0x04; setExemptionsMask then stores and marks
    // the result.
    const U32 flag = 1u << (U32(bit) & 31);
    setExemptionsMask(on ? mSocial.exemptionsMask | flag : mSocial.exemptionsMask & ~flag);
}

bool Player::getExemption(S32 bit) const {
    if (bit < 0 || bit >= 9) {
        Con::logError("Invalid pzExemption: %d", bit);
        return false;
    }
    return (mSocial.exemptionsMask >> bit) & 1;
}

void Player::setShowOnRadar(bool on) {
    // There is no comparison with the old value as in setAFK, so every call on the server marks an
    // update.
    mSocial.showOnRadar = on;
    markServerDirty(SocialMask);
}

void Player::setCanHandleMusicRequest(bool on) {
    mSocial.canHandleMusicRequest = on;
    markServerDirty(SocialMask);
}

void Player::setForwardSpeedScale(F32 scale) {
    // Clamps to 0 through 1: 1.5 becomes 1 and -0.2 becomes 0. The negated comparison also turns
    // NaN into 0, which a plain "scale <= 0" would let through. No update bit is marked here.
    mForwardSpeedScale = !(scale > 0.0f) ? 0.0f : scale > 1.0f ? 1.0f : scale;
}

void Player::setHalloweenFootprint(bool on) {
    mSocial.halloweenFootprint = on;
    markServerDirty(SocialMask);
}

void Player::setGravityMod2(F32 value) {
    // Written as a negated range so that NaN, which fails both comparisons, is reported too. The
    // check only logs; the value goes on to setGravityMod as it came.
    if (!(value >= -PlayerNet::MaxGravityMod && value <= PlayerNet::MaxGravityMod)) {
        char stack[PlayerSocialCallStackBytes];
        Con::callStackText(stack, sizeof(stack));
        Con::logError("%s() - %f not in the range [%f, %f]. %s", "Player::setGravityMod2",
                      value, -PlayerNet::MaxGravityMod, PlayerNet::MaxGravityMod, stack);
    }
    setGravityMod(value);
    markServerDirty(SocialMask);
}
