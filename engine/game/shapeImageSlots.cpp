// ShapeBase: its two image slots: mounting, replacing (at once or when the state allows),
// removing, the condition flags scripts set, the queries, the mass with the images, and the
// script callbacks on the image datablock.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "console/sim.h"
#include "platform/platformString.h"
#include "sim/taggedStringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <initializer_list>

namespace {

// Each slot owns one count on its skin tag, and one more on the waiting skin tag while
// hasNextImage is set. setImage takes these counts; setImage, resetImageSlot and the destructor
// give them back. Without a string table both helpers do nothing.
void addTagRef(U32 tag) {
    if (TaggedStringTable* table = TaggedStringTable::get()) {
        table->addRef(tag);
    }
}

void releaseTagRef(U32 tag) {
    if (TaggedStringTable* table = TaggedStringTable::get()) {
        table->release(tag, false);
    }
}

// When the tag yields no text or the image has no shape, the instance keeps the look it has.
void setSkinOfImage(ShapeBase::MountedImage& image) {
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* skin = table ? table->textOf(image.skinTag) : nullptr;
    if (image.shapeInstance && skin) {
        image.shapeInstance->setSkin(skin);
    }
}

bool givesLight(const ShapeBaseImageData* image) {
    return image && image->lightType != ShapeBaseImageData::NoLight;
}

} // namespace

// A sound that plays once is left to finish; a loop would play on without its object.
ShapeBase::MountedImage::~MountedImage() {
    delete shapeInstance;
    if (soundHandle && soundLooping) {
        alxStop(soundHandle);
    }
    releaseEmitters();
    releaseTagRef(skinTag);
    // The flag decides, not the tag: setImage drops a waiting image by clearing the flag and
    // leaves the old number in nextSkinTag, so going by the number would give the same count back
    // twice.
    if (hasNextImage) {
        releaseTagRef(nextSkinTag);
    }
}

// ---- Mounting and removing ----------------------------------------------------------------

bool ShapeBase::setImage(U32 slot, ShapeBaseImageData* image, U32 skinTag, bool loaded,
                         bool ammo, bool triggerDown, bool target) {
    // False means a bad slot and nothing else. True also covers a change that has to wait and an
    // object deleted by a script, so a caller that goes on using the object needs its own check.
    if (slot >= MaxMountedImages) {
        return false;
    }
    MountedImage& mounted = mMountedImages[slot];
    // The latest request wins: a waiting replacement is dropped even when the new request names
    // the image already mounted.
    if (mounted.hasNextImage) {
        releaseTagRef(mounted.nextSkinTag);
        mounted.hasNextImage = false;
    }
    // The state machine is not restarted for the same image, and the loaded, ammo, trigger and
    // target arguments are ignored.
    if (image == mounted.dataBlock) {
        if (skinTag != mounted.skinTag) {
            addTagRef(skinTag);
            releaseTagRef(mounted.skinTag);
            mounted.skinTag = skinTag;
            if (isGhost()) {
                setSkinOfImage(mounted);
            } else {
                markDirty(ImageMask0 << slot);
            }
        }
        return true;
    }
    // A state that forbids the change keeps the image until a state that allows it.
    if (!isGhost() && image && mounted.dataBlock && mounted.state &&
        !mounted.state->allowImageChange) {
        // Of the flags only loaded is kept; enterImageState passes false for the others when it
        // mounts the waiting image. It makes the permitting state current first, so the test above
        // does not send the image back to waiting. A removal passes null and does not wait.
        mounted.hasNextImage = true;
        mounted.nextImage = image;
        addTagRef(skinTag);
        mounted.nextSkinTag = skinTag;
        mounted.nextLoaded = loaded;
        return true;
    }
    if (!isGhost()) {
        markDirty(ImageMask0 << slot);
    }
    // The old image must still be in the slot here, because scriptImageCallback calls the slot's
    // datablock. On false this object is gone, so nothing of it may be touched before returning.
    if (mounted.dataBlock && !isGhost() && !scriptImageCallback(slot, "onUnmount")) {
        return true;
    }
    resetImageSlot(slot);
    if (!image) {
        return true;
    }
    mounted.dataBlock = image;
    mounted.state = &image->state[0];
    addTagRef(skinTag);
    mounted.skinTag = skinTag;
    if (image->shape()) {
        mounted.shapeInstance = new TSShapeInstance(image->shapeResource(), isGhost());
        if (isGhost()) {
            mounted.shapeInstance->ownMaterialList(); // re-skinning leaves other images alone
        }
    }
    // The flags go in before the machine starts because conditionTransition reads them at once:
    // with loaded false and transition.loaded[0] of state 0 equal to 3, the slot moves on to state
    // 3 without running state 0's script.
    mounted.loaded = loaded;
    mounted.ammo = ammo;
    mounted.triggerDown = triggerDown;
    mounted.target = target;
    // The threads must exist before state 0 is entered, since startImageAnimation does nothing for
    // a slot without an anim thread.
    if (isGhost()) {
        setSkinOfImage(mounted);
        createImageThreads(mounted);
    }
    // The slot already points at state 0, so without force this would count as a re-entry and
    // start no sound or sequence.
    if (!runImageState(slot, 0, true)) {
        return true;
    }
    // resetImageSlot summed the mass with this slot empty, so it is summed again. Scripts of the
    // states just entered have already run, which puts onMount after them.
    updateMass();
    if (!isGhost()) {
        scriptImageCallback(slot, "onMount");
    }
    return true;
}

// The anim and flash threads stand still until startImageAnimation gives them a sequence and a
// rate; the ambient and spin threads run from the start.
void ShapeBase::createImageThreads(MountedImage& image) {
    TSShapeInstance* instance = image.shapeInstance;
    const ShapeBaseImageData* data = image.dataBlock;
    if (!instance) {
        return;
    }
    if (data->isAnimated) {
        image.animThread = instance->newAnimThread();
        instance->setThreadRate(image.animThread, 0.0f);
    }
    if (data->hasFlash) {
        image.flashThread = instance->newAnimThread();
        instance->setThreadRate(image.flashThread, 0.0f);
    }
    // The datablock's indices need not fit the shape: with 4 sequences, 0 to 3 get a thread, while
    // -1 and 4 get none.
    const S32 sequences = S32(instance->getShape()->sequences.size());
    if (data->ambientSequence >= 0 && data->ambientSequence < sequences) {
        image.ambientThread = instance->newAnimThread();
        instance->setThreadRate(image.ambientThread, 1.0f);
        instance->assignThreadSequence(image.ambientThread, data->ambientSequence, 0.0f);
    }
    // Spin starts at full rate and keeps it until a state's spin setting changes it in
    // applyImageSpin or updateImageState.
    if (data->spinSequence >= 0 && data->spinSequence < sequences) {
        image.spinThread = instance->newAnimThread();
        instance->setThreadRate(image.spinThread, 1.0f);
        instance->assignThreadSequence(image.spinThread, data->spinSequence, 0.0f);
    }
}

// The slot emptied: instance, sound, emissions, tags and flags cleared, no replacement
// waiting. The target and wet conditions and the fire count stay with the slot.
void ShapeBase::resetImageSlot(U32 slot) {
    MountedImage& image = mMountedImages[slot];
    delete image.shapeInstance;
    image.shapeInstance = nullptr;
    image.ambientThread = image.animThread = image.flashThread = image.spinThread = nullptr;
    // Unlike the destructor, this also cuts off a sound that plays once.
    if (image.soundHandle) {
        alxStop(image.soundHandle);
    }
    image.soundHandle = 0;
    image.soundLooping = false;
    image.releaseEmitters();
    releaseTagRef(image.skinTag);
    image.skinTag = 0;
    if (image.hasNextImage) {
        releaseTagRef(image.nextSkinTag);
    }
    image.hasNextImage = false;
    image.nextImage = nullptr;
    image.nextSkinTag = 0;
    image.dataBlock = nullptr;
    image.state = nullptr;
    image.loaded = image.ammo = image.triggerDown = false;
    image.delayTime = 0.0f;
    // This must follow the clearing of dataBlock, or the removed image would still be counted.
    updateMass();
}

bool ShapeBase::mountImage(ShapeBaseImageData* image, U32 slot, bool loaded, U32 skinTag) {
    if (slot >= MaxMountedImages) {
        return false;
    }
    MountedImage& mounted = mMountedImages[slot];
    // Mounting what is already there with the same skin just cancels a waiting replacement; the
    // loaded argument has no effect then.
    if (image && mounted.dataBlock == image && mounted.skinTag == skinTag) {
        if (mounted.hasNextImage) {
            releaseTagRef(mounted.nextSkinTag);
            mounted.hasNextImage = false;
        }
    } else {
        // setImage returns true even when a script deleted this object, so this pointer is what
        // tells whether members may still be used.
        SimObjectPtr<ShapeBase> self(this);
        setImage(slot, image, skinTag, loaded, false, false, false);
        if (self.isNull()) {
            return true;
        }
    }
    if (givesLight(image) && isProperlyAdded() && !Sim::lightSet()->isMember(this)) {
        Sim::lightSet()->addObject(this);
    }
    return true;
}

bool ShapeBase::unmountImage(U32 slot) {
    if (slot >= MaxMountedImages || !mMountedImages[slot].dataBlock) {
        return false;
    }
    SimObjectPtr<ShapeBase> self(this);
    setImage(slot, nullptr, 0, true, false, false, false);
    // The pointer is tested first because the other tests use this object, which an onUnmount
    // script may have deleted.
    if (!self.isNull() && !carriesLitImage() && Sim::lightSet()->isMember(this)) {
        Sim::lightSet()->dropObject(this);
    }
    return true;
}

// ---- Condition flags ----------------------------------------------------------------------

void ShapeBase::setImageTrigger(U32 slot, bool down) {
    // The slot indexes the array directly, so callers must pass one below MaxMountedImages; the
    // same holds for the setters and queries below that take a slot.
    MountedImage& image = mMountedImages[slot];
    if (isGhost() || !image.dataBlock || image.triggerDown == down) {
        return;
    }
    image.triggerDown = down;
    markDirty(ImageMask0 << slot);
    // Zero seconds uses up no delay but lets the trigger's transition happen now. With 0.3 s left
    // in a state that waits for its time-out, the slot stays put, and a press released before then
    // goes unseen. This comes last because a state's script may delete the object.
    updateImageState(slot, 0.0f);
}

bool ShapeBase::getImageTrigger(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    return !isGhost() && image.dataBlock && image.triggerDown;
}

void ShapeBase::setImageAmmo(U32 slot, bool ammo) {
    MountedImage& image = mMountedImages[slot];
    // For images that use energy, updateImageState derives ammo by comparing the energy level with
    // minEnergy, so a value set here is refused. Unlike the trigger, a change here waits for the
    // next update to move the machine.
    if (!image.dataBlock || image.dataBlock->usesEnergy || image.ammo == ammo) {
        return;
    }
    image.ammo = ammo;
    markDirty(ImageMask0 << slot);
}

bool ShapeBase::getImageAmmo(U32 slot) const {
    return mMountedImages[slot].dataBlock && mMountedImages[slot].ammo;
}

// Entering a state whose loaded setting is not IgnoreLoaded overwrites this flag.
void ShapeBase::setImageLoaded(U32 slot, bool loaded) {
    MountedImage& image = mMountedImages[slot];
    if (!image.dataBlock || image.loaded == loaded) {
        return;
    }
    image.loaded = loaded;
    markDirty(ImageMask0 << slot);
}

bool ShapeBase::getImageLoaded(U32 slot) const {
    return mMountedImages[slot].dataBlock && mMountedImages[slot].loaded;
}

// Changes are ignored while the slot is empty, so a newly mounted image starts with the value last
// stored.
void ShapeBase::setImageWetState(U32 slot, bool wet) {
    MountedImage& image = mMountedImages[slot];
    if (!image.dataBlock || image.wet == wet) {
        return;
    }
    image.wet = wet;
    markDirty(ImageMask0 << slot);
}

// ---- Queries ------------------------------------------------------------------------------

ShapeBaseImageData* ShapeBase::getPendingImage(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    // nextImage can still hold the pointer of a dropped request, so the flag is tested first.
    return image.hasNextImage ? image.nextImage : nullptr;
}

// This reads the state's own fire flag, whereas the fire count follows the datablock's fireState
// index.
bool ShapeBase::isImageFiring(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    return image.dataBlock && image.state && image.state->fire;
}

bool ShapeBase::isImageMounted(const ShapeBaseImageData* image) const {
    return getMountSlot(image) >= 0;
}

S32 ShapeBase::getMountSlot(const ShapeBaseImageData* image) const {
    for (U32 i = 0; i < MaxMountedImages; ++i) {
        // Without the null test, a null image would match the first empty slot.
        if (image && mMountedImages[i].dataBlock == image) {
            return S32(i);
        }
    }
    return -1;
}

StringTableEntry ShapeBase::getImageState(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    return image.dataBlock && image.state ? image.state->name : nullptr;
}

U32 ShapeBase::getImageSkinTag(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    return image.dataBlock ? image.skinTag : 0;
}

// A result of 0 stands both for state 0 and for no fire state, so callers cannot tell them apart.
S32 ShapeBase::getImageFireState(U32 slot) const {
    const MountedImage& image = mMountedImages[slot];
    return image.dataBlock && image.dataBlock->fireState >= 0 ? image.dataBlock->fireState : 0;
}

S32 ShapeBase::getNodeIndex(U32 slot, StringTableEntry nodeName) const {
    const MountedImage& image = mMountedImages[slot];
    const TSShape* shape = image.dataBlock ? image.dataBlock->shape() : nullptr;
    return shape ? shape->indexOfNode(shape->indexOfName(nodeName)) : -1;
}

void ShapeBase::updateImageAnimation(U32 slot, F32 seconds) {
    MountedImage& image = mMountedImages[slot];
    if (!image.dataBlock || !isGhost()) {
        return;
    }
    if (TSShapeInstance* instance = image.shapeInstance) {
        for (TSAnimThread* thread :
             {image.ambientThread, image.animThread, image.spinThread, image.flashThread}) {
            if (thread) {
                instance->advanceThreadTime(seconds, thread);
            }
        }
    }
    if (image.soundHandle) {
        alxSourceTransform(image.soundHandle, getRenderTransform());
    }
    emitFromImage(slot, seconds);
}

// ---- Mass and script callbacks ------------------------------------------------------------

void ShapeBase::updateMass() {
    // The sum starts afresh each time, so repeated calls cannot drift: an object of mass 90 with
    // images of 5 and 10 gives 105. A total of zero or less gets an inverse of 0 instead of a
    // division by zero.
    mMass = mShapeData ? mShapeData->mass : 1.0f;
    for (const MountedImage& image : mMountedImages) {
        if (image.dataBlock) {
            mMass += image.dataBlock->mass;
        }
    }
    mOneOverMass = mMass > 0.0f ? 1.0f / mMass : 0.0f;
}

// The method runs on the image datablock and receives this object's id and the slot as text. An
// empty slot counts as success; false means the script deleted this object, and the caller must
// return without touching it.
bool ShapeBase::scriptImageCallback(U32 slot, const char* method) {
    ShapeBaseImageData* image = mMountedImages[slot].dataBlock;
    if (!image) {
        return true;
    }
    const Con::IdText id(this);
    const Con::NumberText slotText{S32(slot)};
    SimObjectPtr<ShapeBase> self(this);
    Con::executeObjectMethod(image, 3, method, id.text, slotText.text);
    return !self.isNull();
}
