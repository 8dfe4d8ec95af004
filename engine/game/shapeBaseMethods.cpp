// The script methods of ShapeBase: damage and energy, visual states, camera and control,
// mounting, image slots, threads and sounds, names and skins, the chat-target flag. Slots
// arrive as decimal text; a slot out of range gives the family's failure value.
#include "game/shapeBase.h"

#include "audio/audioProfile.h"
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"
#include "sim/taggedStringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstring>
#include <string>

namespace {

// The slot in text as an index below count; -1 when out of range.
S32 slotIn(const char* text, U32 count) {
    // With a count of 8, "7" gives 7, while "8" and "-1" both give -1.
    const S32 slot = stringToInt(text);
    return slot >= 0 && U32(slot) < count ? slot : -1;
}

// Callers must test for a negative result before casting to U32, because -1 would turn into a huge
// index.
S32 imageSlot(const char* text) {
    return slotIn(text, ShapeBase::MaxMountedImages);
}

// Scripts see a missing object as id 0.
S32 idOf(const SimObject* object) {
    return object ? S32(object->getId()) : 0;
}

// Null when nothing is found and also when the object found isn't a ShapeBase, so callers need
// only one check.
ShapeBase* shapeArgument(const char* text) {
    return dynamic_cast<ShapeBase*>(Sim::lookupObject(text));
}

// Added to the thread messages so that the log shows which script made the failing call.
const char* scriptStack() {
    return Con::getCallStackString(-1, nullptr, 0);
}

// Sets the slot's sequence by name (reset); with force, clients restart it even when it
// is the sequence they have.
bool playNamedThread(ShapeBase* object, S32 slot, const char* name, bool force) {
    // Three things end in false, each with its own message: no shape instance, no sequence of that
    // name, or setThreadSequence refusing. The unknown sequence is logged at debug level only, the
    // other two as errors.
    TSShapeInstance* instance = object->getShapeInstance();
    if (!instance) {
        Con::logError("%s - Unable to retrieve Shape from object for animation. %s",
                      object->debugString(), scriptStack());
        return false;
    }
    const S32 sequence = instance->getShape()->sequenceIndexByName(internString(name));
    if (sequence < 0) {
        Con::logDebug("%s - Unable to find sequence named \"%s\" for animation. %s",
                      object->debugString(), name, scriptStack());
        return false;
    }
    if (!object->setThreadSequence(U32(slot), sequence, true, force)) {
        Con::logError("%s - setThreadSequence failed for sequnce for animation \"%s\". %s",
                      object->debugString(), name, scriptStack());
        return false;
    }
    return true;
}

} // namespace

// ---- Damage and energy ----

ConsoleMethod(ShapeBase, setDamageLevel, void, 3, 3, "(level)") {
    // argv[0] is the method's name and argv[1] the object, so script arguments start at argv[2].
    // The two counts in each ConsoleMethod include that pair: 3, 3 means exactly one argument.
    object->setDamageLevel(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, getDamageLevel, F32, 2, 2, "()") {
    return object->getDamageLevel();
}

ConsoleMethod(ShapeBase, getDamagePercent, F32, 2, 2, "()") {
    return object->getDamagePercent();
}

ConsoleMethod(ShapeBase, applyDamage, void, 3, 3, "(amount)") {
    object->applyDamage(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, applyRepair, void, 3, 3, "(amount)") {
    object->applyRepair(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, setRepairRate, void, 3, 3, "(rate)") {
    object->setRepairRate(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, getRepairRate, F32, 2, 2, "()") {
    return object->getRepairRate();
}

// The state is given by name, and the result is the object's own answer to that name.
ConsoleMethod(ShapeBase, setDamageState, bool, 3, 3, "(name)") {
    return object->setDamageState(argv[2]);
}

// Turns the state back into a name, so scripts deal in names for both reading and setting.
ConsoleMethod(ShapeBase, getDamageState, const char*, 2, 2, "()") {
    return ShapeBase::damageStateName(object->getDamageState());
}

ConsoleMethod(ShapeBase, isDestroyed, bool, 2, 2, "()") {
    return object->getDamageState() == ShapeBase::Destroyed;
}

// True for every state other than Enabled, so a destroyed object counts as disabled too. Scripts
// that must tell the two apart need isDestroyed.
ConsoleMethod(ShapeBase, isDisabled, bool, 2, 2, "()") {
    return object->getDamageState() != ShapeBase::Enabled;
}

ConsoleMethod(ShapeBase, isEnabled, bool, 2, 2, "()") {
    return object->getDamageState() == ShapeBase::Enabled;
}

ConsoleMethod(ShapeBase, setDamageVector, void, 3, 3, "(vector)") {
    object->setDamageDirection(MathText::readPoint3F(argv[2]));
}

ConsoleMethod(ShapeBase, setEnergyLevel, void, 3, 3, "(energy)") {
    object->setEnergyLevel(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, getEnergyLevel, F32, 2, 2, "()") {
    return object->getEnergyLevel();
}

ConsoleMethod(ShapeBase, getEnergyPercent, F32, 2, 2, "()") {
    return object->getEnergyPercent();
}

ConsoleMethod(ShapeBase, setRechargeRate, void, 3, 3, "(rate)") {
    object->setRechargeRate(stringToFloat(argv[2]));
}

ConsoleMethod(ShapeBase, getRechargeRate, F32, 2, 2, "()") {
    return object->getRechargeRate();
}

// ---- Visual states ----

ConsoleMethod(ShapeBase, canCloak, bool, 2, 2, "()") {
    // A fixed answer for every ShapeBase; nothing about the object is consulted.
    return true;
}

ConsoleMethod(ShapeBase, setCloaked, void, 4, 4, "(cloaked, mode)") {
    // On a client's object the call does nothing and reports nothing. The mode is read as a signed
    // number and then cast, so a negative one reaches setCloakState as a very large value.
    if (object->isServerObject()) {
        object->setCloakState(stringToBool(argv[2]), U32(stringToInt(argv[3])));
    }
}

ConsoleMethod(ShapeBase, isCloaked, bool, 2, 2, "()") {
    return object->isCloaked();
}

// Takes effect on the server's object only and is silently ignored on a client's, as is
// setWhiteOut. The matching getters have no such check and answer on either side.
ConsoleMethod(ShapeBase, setDamageFlash, void, 3, 3, "(value)") {
    if (object->isServerObject()) {
        object->setDamageFlash(stringToFloat(argv[2]));
    }
}

ConsoleMethod(ShapeBase, getDamageFlash, F32, 2, 2, "()") {
    return object->getDamageFlash();
}

ConsoleMethod(ShapeBase, setWhiteOut, void, 3, 3, "(value)") {
    if (object->isServerObject()) {
        object->setWhiteOut(stringToFloat(argv[2]));
    }
}

ConsoleMethod(ShapeBase, getWhiteOut, F32, 2, 2, "()") {
    return object->getWhiteOut();
}

// Has no server check, unlike the flash and white-out setters, so it acts on whichever object the
// script holds.
ConsoleMethod(ShapeBase, setInvincibleMode, void, 4, 4, "(time, speed)") {
    object->setInvincibleMode(stringToFloat(argv[2]), stringToFloat(argv[3]));
}

ConsoleMethod(ShapeBase, startFade, void, 5, 5, "(timeMs, delayMs, fadeOut)") {
    // Scripts give whole milliseconds while startFade takes seconds: "1500" becomes 1.5.
    object->startFade(F32(stringToInt(argv[2])) * 0.001f, F32(stringToInt(argv[3])) * 0.001f,
                      stringToBool(argv[4]));
}

ConsoleMethod(ShapeBase, setHidden, void, 3, 3, "(hidden)") {
    object->setHidden(stringToBool(argv[2]));
}

ConsoleMethod(ShapeBase, isHidden, bool, 2, 2, "()") {
    return object->isHidden();
}

ConsoleMethod(ShapeBase, didRenderLastRender, bool, 2, 2, "()") {
    return object->didRenderLastRender();
}

// ---- Camera and control ----

ConsoleMethod(ShapeBase, getCameraFov, F32, 2, 2, "()") {
    // A client's object answers 0, which a script should take as no answer rather than as an
    // angle.
    return object->isServerObject() ? object->getCameraFov() : 0.0f;
}

ConsoleMethod(ShapeBase, setCameraFov, void, 3, 3, "(degrees)") {
    if (object->isServerObject()) {
        object->setCameraFov(stringToFloat(argv[2]));
    }
}

// The id is 0 when no client controls the object. getControllingObject follows the same rule for a
// controlling object.
ConsoleMethod(ShapeBase, getControllingClient, S32, 2, 2, "()") {
    return idOf(object->getControllingClient());
}

ConsoleMethod(ShapeBase, getControllingObject, S32, 2, 2, "()") {
    return idOf(object->getControllingObject());
}

ConsoleMethod(ShapeBase, getEyeVector, const char*, 2, 2, "()") {
    Matrix44F eye;
    object->getEyeTransform(&eye);
    Point3F forward;
    // Column 1 of a transform is its y axis, the forward direction, so this is where the eye
    // looks.
    eye.getColumn(1, forward);
    return MathText::pointText(forward);
}

ConsoleMethod(ShapeBase, getEyePoint, const char*, 2, 2, "()") {
    Matrix44F eye;
    object->getEyeTransform(&eye);
    Point3F position;
    // Column 3 holds the translation, which is the eye's position.
    eye.getColumn(3, position);
    return MathText::pointText(position);
}

ConsoleMethod(ShapeBase, getEyeTransform, const char*, 2, 2, "()") {
    Matrix44F eye;
    object->getEyeTransform(&eye);
    return MathText::transformText(eye);
}

ConsoleMethod(ShapeBase, getVelocity, const char*, 2, 2, "()") {
    return MathText::pointText(object->getVelocity());
}

// The result is true whatever the vector, so it tells a script nothing about the speed reached;
// getVelocity does. applyImpulse answers in the same way.
ConsoleMethod(ShapeBase, setVelocity, bool, 3, 3, "(vector)") {
    object->setVelocity(MathText::readPoint3F(argv[2]));
    return true;
}

ConsoleMethod(ShapeBase, applyImpulse, bool, 4, 4, "(position, vector)") {
    object->applyImpulse(MathText::readPoint3F(argv[2]), MathText::readPoint3F(argv[3]));
    return true;
}

ConsoleMethod(ShapeBase, getAIRepairPoint, const char*, 2, 2, "()") {
    return MathText::pointText(object->getAIRepairPoint());
}

// ---- Mounting ----

ConsoleMethod(ShapeBase, mountObject, bool, 4, 4, "(object, node)") {
    // An unknown rider, or one that isn't a ShapeBase, is the only case that returns false.
    ShapeBase* rider = shapeArgument(argv[2]);
    if (!rider) {
        return false;
    }
    // A node that is not a number, or outside the mount points, mounts nothing.
    char* end = nullptr;
    // strtol is used for its end pointer, which tells text without digits from a real 0. "abc"
    // leaves end at the start and mounts nothing, "0" is node 0, and "3abc" is read as 3.
    const long node = std::strtol(argv[3], &end, 10);
    if (end != argv[3] && node >= 0 && node < long(ShapeBaseData::MountPointCount)) {
        object->mountObject(rider, U32(node));
    }
    // True says only that the rider was found. Whether it now sits on this object has to be asked
    // of the rider, through getObjectMount.
    return true;
}

ConsoleMethod(ShapeBase, unmountObject, bool, 3, 3, "(object)") {
    ShapeBase* rider = shapeArgument(argv[2]);
    if (!rider) {
        return false;
    }
    // A rider mounted on another object, or on none, is left as it is, and the call still returns
    // true.
    if (rider->getObjectMount() == object) {
        rider->unmount();
    }
    return true;
}

// Works from the rider's side: this object leaves its own mount, whereas unmountObject is called
// on the mount and names the rider.
ConsoleMethod(ShapeBase, unmount, void, 2, 2, "()") {
    object->unmount();
}

ConsoleMethod(ShapeBase, isMounted, bool, 2, 2, "()") {
    return object->getObjectMount() != nullptr;
}

// Gives 0 when the object isn't mounted, which agrees with isMounted returning false.
ConsoleMethod(ShapeBase, getObjectMount, S32, 2, 2, "()") {
    return idOf(object->getObjectMount());
}

ConsoleMethod(ShapeBase, getMountedObjectCount, S32, 2, 2, "()") {
    return object->getMountedObjectCount();
}

// The index is passed on without a range check here, and a null answer becomes 0. It counts
// mounted objects and is not a node number; getMountedObjectNode gives the node for the same
// index.
ConsoleMethod(ShapeBase, getMountedObject, S32, 3, 3, "(index)") {
    return idOf(object->getMountedObject(stringToInt(argv[2])));
}

ConsoleMethod(ShapeBase, getMountedObjectNode, S32, 3, 3, "(index)") {
    return object->getMountedObjectNode(stringToInt(argv[2]));
}

// Looks up by node rather than by index, and gives 0 when the object reports nothing there.
ConsoleMethod(ShapeBase, getMountNodeObject, S32, 3, 3, "(node)") {
    return idOf(object->getMountNodeObject(stringToInt(argv[2])));
}

// ---- Images ----

ConsoleMethod(ShapeBase, mountImage, bool, 4, 6, "(image, slot, [loaded], [skinTag])") {
    // The image must be the name or id of a ShapeBaseImageData; anything else fails before the
    // slot is read.
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject(argv[2]));
    if (!image) {
        return false;
    }
    // argc counts the method name and the object too, so below 5 the loaded argument was left out,
    // and the image is then mounted as loaded.
    const bool loaded = argc < 5 || stringToBool(argv[4]);
    U32 skinTag = 0;
    // Only text that begins with the tag marker is parsed. Plain or empty text leaves the tag at
    // 0, the same as leaving the argument out.
    if (argc == 6 && argv[5][0] == TaggedStringTable::TagMarker) {
        skinTag = TaggedStringTable::parseTag(argv[5], false);
    }
    const S32 slot = imageSlot(argv[3]);
    if (slot < 0) {
        return false;
    }
    object->mountImage(image, U32(slot), loaded, skinTag);
    // True means that the image and the slot were valid; nothing mountImage does with them is
    // reported back.
    return true;
}

// The range test stands first so that && stops before -1 can be cast to U32. The other slot
// methods that return a bool rely on the same order.
ConsoleMethod(ShapeBase, unmountImage, bool, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 && object->unmountImage(U32(slot));
}

ConsoleMethod(ShapeBase, getMountedImage, S32, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // A slot out of range and a slot with no image both give 0, so a script can't tell them apart
    // by this value. getPendingImage shares the rule.
    return slot >= 0 ? idOf(object->getMountedImage(U32(slot))) : 0;
}

ConsoleMethod(ShapeBase, getPendingImage, S32, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 ? idOf(object->getPendingImage(U32(slot))) : 0;
}

ConsoleMethod(ShapeBase, isImageFiring, bool, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 && object->isImageFiring(U32(slot));
}

// Searches by image datablock instead of by slot, and is false when the argument isn't an image at
// all.
ConsoleMethod(ShapeBase, isImageMounted, bool, 3, 3, "(image)") {
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject(argv[2]));
    return image && object->isImageMounted(image);
}

// Gives -1 when the argument isn't an image, since 0 is a valid slot.
ConsoleMethod(ShapeBase, getMountSlot, S32, 3, 3, "(image)") {
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject(argv[2]));
    return image ? object->getMountSlot(image) : -1;
}

ConsoleMethod(ShapeBase, getImageSkinTag, S32, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // -1 marks a bad slot and keeps it apart from 0, the tag mountImage passes when no skin was
    // given.
    return slot >= 0 ? S32(object->getImageSkinTag(U32(slot))) : -1;
}

ConsoleMethod(ShapeBase, getImageState, const char*, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // Two different failures show here: "Error" for a slot out of range, and an empty string when
    // the slot is valid but has no state.
    if (slot < 0) {
        return "Error";
    }
    StringTableEntry state = object->getImageState(U32(slot));
    return state ? state : "";
}

ConsoleMethod(ShapeBase, getImageTrigger, bool, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 && object->getImageTrigger(U32(slot));
}

ConsoleMethod(ShapeBase, setImageTrigger, bool, 4, 4, "(slot, state)") {
    const S32 slot = imageSlot(argv[2]);
    if (slot < 0) {
        return false;
    }
    object->setImageTrigger(U32(slot), stringToBool(argv[3]));
    // Read back from the object after setting, so the result is the trigger as it now stands,
    // which need not be the state asked for.
    return object->getImageTrigger(U32(slot));
}

ConsoleMethod(ShapeBase, getImageAmmo, bool, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 && object->getImageAmmo(U32(slot));
}

ConsoleMethod(ShapeBase, setImageAmmo, bool, 4, 4, "(slot, flag)") {
    const S32 slot = imageSlot(argv[2]);
    if (slot < 0) {
        return false;
    }
    const bool flag = stringToBool(argv[3]);
    object->setImageAmmo(U32(slot), flag);
    // Returns the flag requested, not one read back as setImageTrigger does, so false can mean
    // either a bad slot or a flag that was turned off. setImageLoaded works the same way.
    return flag;
}

ConsoleMethod(ShapeBase, getImageLoaded, bool, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    return slot >= 0 && object->getImageLoaded(U32(slot));
}

ConsoleMethod(ShapeBase, setImageLoaded, bool, 4, 4, "(slot, flag)") {
    const S32 slot = imageSlot(argv[2]);
    if (slot < 0) {
        return false;
    }
    const bool flag = stringToBool(argv[3]);
    object->setImageLoaded(U32(slot), flag);
    return flag;
}

ConsoleMethod(ShapeBase, getMuzzleVector, const char*, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // A slot out of range returns this preset, the forward axis, so the script still gets a usable
    // unit vector.
    Point3F vector(0.0f, 1.0f, 0.0f);
    if (slot >= 0) {
        object->getMuzzleVector(U32(slot), &vector);
    }
    return MathText::pointText(vector);
}

ConsoleMethod(ShapeBase, getMuzzlePoint, const char*, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // The preset for a slot out of range; it reads the same as a muzzle at the world's origin.
    Point3F point(0.0f, 0.0f, 0.0f);
    if (slot >= 0) {
        object->getMuzzlePoint(U32(slot), &point);
    }
    return MathText::pointText(point);
}

ConsoleMethod(ShapeBase, getSlotTransform, const char*, 3, 3, "(slot)") {
    const S32 slot = imageSlot(argv[2]);
    // Starts as the identity, which is what a slot out of range returns. Slots are checked against
    // the image slots here, not against the mount points that mountObject uses.
    Matrix44F transform(true);
    if (slot >= 0) {
        object->getMountTransform(U32(slot), &transform);
    }
    return MathText::transformText(transform);
}

// ---- Threads and sounds ----

ConsoleMethod(ShapeBase, playThread, bool, 3, 4, "(slot, [sequenceName])") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxScriptThreads);
    if (slot < 0) {
        return false;
    }
    // With a name the slot is given that sequence; without one, playThread is asked to run the
    // slot as it is.
    if (argc == 4) {
        return playNamedThread(object, slot, argv[3], false);
    }
    if (!object->playThread(U32(slot))) {
        Con::logError("%s - Could not play thread for slot %d. %s", object->debugString(), slot,
                      scriptStack());
        return false;
    }
    return true;
}

// The name is required here. This is the way for a script to start a sequence over on clients that
// already have it, which playThread doesn't force.
ConsoleMethod(ShapeBase, forceReplayThread, bool, 4, 4, "(slot, sequenceName)") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxScriptThreads);
    return slot >= 0 && playNamedThread(object, slot, argv[3], true);
}

ConsoleMethod(ShapeBase, setThreadDir, bool, 4, 4, "(slot, forward)") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxScriptThreads);
    return slot >= 0 && object->setThreadDir(U32(slot), stringToBool(argv[3]));
}

ConsoleMethod(ShapeBase, stopThread, bool, 3, 3, "(slot)") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxScriptThreads);
    return slot >= 0 && object->stopThread(U32(slot));
}

ConsoleMethod(ShapeBase, pauseThread, bool, 3, 4, "(slot, [position])") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxScriptThreads);
    // Left out, the position is 0.
    const F32 position = argc == 4 ? stringToFloat(argv[3]) : 0.0f;
    return slot >= 0 && object->pauseThread(U32(slot), position);
}

ConsoleMethod(ShapeBase, playAudio, bool, 4, 4, "(slot, profile)") {
    // Sound slots have their own limit, so a number valid for playThread may be out of range here,
    // and the other way round.
    const S32 slot = slotIn(argv[2], ShapeBase::MaxSoundThreads);
    // An unknown name or an object of another type gives null, and the call then returns false
    // without starting a sound.
    AudioProfile* profile = dynamic_cast<AudioProfile*>(Sim::lookupObject(argv[3]));
    return slot >= 0 && profile && object->startSound(U32(slot), profile);
}

ConsoleMethod(ShapeBase, stopAudio, bool, 3, 3, "(slot)") {
    const S32 slot = slotIn(argv[2], ShapeBase::MaxSoundThreads);
    return slot >= 0 && object->stopSound(U32(slot));
}

// ---- Names and skins ----

ConsoleMethod(ShapeBase, setShapeName, void, 3, 3, "(name)") {
    object->setShapeName(argv[2]);
}

ConsoleMethod(ShapeBase, getShapeName, const char*, 2, 2, "()") {
    const char* name = object->getShapeName();
    // A null name becomes an empty string, so scripts get text in either case.
    return name ? name : "";
}

ConsoleMethod(ShapeBase, setSkinName, void, 3, 5, "(name, [path], [flag])") {
    object->setSkinName(argv[2]);
}

ConsoleMethod(ShapeBase, setSkinNameWithPath, void, 4, 5, "(name, path, [flag])") {
    // Goes directly to this object's shape instance, so without one the call has no effect. The
    // flag is false unless it is given.
    TSShapeInstance* instance = object->getShapeInstance();
    if (instance) {
        instance->replaceBaseTexture(argv[2], argv[3], argc == 5 && stringToBool(argv[4]));
    }
}

// Textures are the clients' business: the server's instance draws nothing.
ConsoleMethod(ShapeBase, setTargetTexture, void, 4, 6, "(target, new, [path], [flag])") {
    TSShapeInstance* instance = object->getShapeInstance();
    if (instance && object->isGhost()) {
        // The optional arguments are known by position: with four in argc there is no path and the
        // flag is false, five add the path, and only six carry the flag. A flag can't be given
        // without a path.
        instance->updateMaterialsList(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr,
                                      argc == 6 && stringToBool(argv[5]));
    }
}

ConsoleMethod(ShapeBase, getSkinName, const char*, 2, 2, "()") {
    TSShapeInstance* instance = object->getShapeInstance();
    return instance ? instance->currentSkinName() : "";
}

// The server's instance loads no textures, so only a client can answer.
ConsoleMethod(ShapeBase, getBaseTextureNames, const char*, 2, 2, "()") {
    if (!object->isGhost()) {
        Con::logError("ShapeBase::getBaseTextureNames() - can't be called on server-side "
                      "object. %s %s",
                      object->debugString(), Con::getCallStackString(-1, nullptr, 0));
        return "";
    }
    TSShapeInstance* instance = object->getShapeInstance();
    if (!instance) {
        return "";
    }
    const Vector<StringTableEntry>& list = instance->getBaseMaterialNames();
    std::string names;
    for (U32 i = 0; i < list.size(); ++i) {
        // A tab goes before every name but the first, so two names come out as one tab between
        // them and none at either end.
        names += i ? "\t" : "";
        names += list[i];
    }
    // names is destroyed on return, so its text is copied into a buffer from the console. The
    // extra byte is for the terminating zero, which c_str() supplies and memcpy copies along.
    char* out = Con::allocReturnString(U32(names.size()) + 1);
    std::memcpy(out, names.c_str(), names.size() + 1);
    return out;
}

// ---- Avatar support ----

ConsoleMethod(ShapeBase, setIsChatTarget, void, 3, 3, "(flag)") {
    object->setChatTarget(stringToBool(argv[2]));
}

ConsoleMethod(ShapeBase, isChatTarget, bool, 2, 2, "()") {
    return object->isChatTarget();
}

ConsoleMethod(ShapeBase, dumpPlayer, void, 2, 2, "()") {
    // Without a shape instance there is nothing to dump, and the call ends without a message.
    const TSShapeInstance* instance = object->getShapeInstance();
    if (instance) {
        instance->getShape()->dumpToFile();
    }
}

ConsoleMethod(ShapeBase, ModelDump, void, 2, 2, "()") {
    const TSShapeInstance* instance = object->getShapeInstance();
    if (!instance) {
        Con::logError("No shapeinstance");
        return;
    }
    FileStream out;
    // The file name is fixed, so dumps of different objects all go to the same file.
    if (!out.open("Model.dump", File::Write)) {
        Con::logError("Error opening dump file");
        return;
    }
    instance->dumpHierarchy(out);
}

// ---- Skins and meshes ----

ConsoleMethod(ShapeBase, DumpReplacableSkins, void, 2, 2, "()") {
    TSShapeInstance* instance = object->getShapeInstance();
    if (!instance) {
        Con::logPlain("NULL mShapeInstance");
        return;
    }
    // The same names that getBaseTextureNames returns, but written to the log with numbers from 0,
    // and with no check for a client object.
    const Vector<StringTableEntry>& skins = instance->getBaseMaterialNames();
    for (U32 i = 0; i < skins.size(); ++i) {
        Con::logPlain("%2d %s", S32(i), skins[i]);
    }
}

ConsoleMethod(ShapeBase, MeshOn, void, 3, 3, "(name or *)") {
    object->meshOn(argv[2]);
}

ConsoleMethod(ShapeBase, MeshOff, void, 3, 3, "(name or *)") {
    object->meshOff(argv[2]);
}

// The mesh's category is taken from the text after the first dot of its name, so a name without
// one is logged as unknown and changes nothing.
ConsoleMethod(ShapeBase, UseMesh, void, 3, 3, "(meshName)") {
    object->useMesh(argv[2]);
}

// Picks one mesh at random from the named category, or one from every category when given "*".
ConsoleMethod(ShapeBase, UseMeshRandom, void, 3, 3, "(category or *)") {
    object->useMeshRandom(argv[2]);
}

namespace {

// Logs the names of the shape's objects that are (visible) or are not shown.
void logMeshes(const ShapeBase* object, bool visible) {
    const TSShapeInstance* instance = object->getShapeInstance();
    if (!instance) {
        return;
    }
    for (const TSShapeInstance::MeshObjectInstance& mesh : instance->meshObjects) {
        // Objects without a record or a name have nothing to print, so they appear in neither the
        // visible nor the hidden list.
        if (mesh.record && mesh.record->nameIndex >= 0 &&
            object->isMeshVisible(mesh.record->nameIndex) == visible) {
            Con::logPlain("%s", instance->getShape()->names[U32(mesh.record->nameIndex)]);
        }
    }
}

} // namespace

// While the object's visible-mesh list is empty, every mesh counts as visible: this prints all the
// named ones and MeshOffList prints none.
ConsoleMethod(ShapeBase, MeshOnList, void, 2, 2, "()") {
    logMeshes(object, true);
}

ConsoleMethod(ShapeBase, MeshOffList, void, 2, 2, "()") {
    logMeshes(object, false);
}

ConsoleMethod(ShapeBase, MeshOnOffList, void, 2, 2, "()") {
    // The two passes ask opposite questions of the same objects, so each named mesh is printed
    // under exactly one heading.
    Con::logPlain("Visible meshes:");
    logMeshes(object, true);
    Con::logPlain("Hidden  meshes:");
    logMeshes(object, false);
}
