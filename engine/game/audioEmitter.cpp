// AudioEmitter: its fields, life on server and client, the inspector's changed-field record,
// and the client's update (new sound or new parameters) and loop step.
#include "game/audioEmitter.h"

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/resManager.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"

#include <algorithm>

IMPLEMENT_CO_NETOBJECT(AudioEmitter);

namespace {

typedef AudioEmitter E;

template <typename T> T clampTo(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

// What an inspector edit may change, taken before the edit.
struct EditSnapshot {
    Point3F position;
    AudioProfile* profile = nullptr;
    AudioDescription* description = nullptr;
    StringTableEntry fileName = nullptr;
    bool useProfileDescription = false;
    SoundSettings settings;
    bool outsideAmbient = false;
};
// One record serves all emitters, so inspectPreApply and inspectPostApply must run as a pair for
// one emitter before another is edited.
EditSnapshot gEditSnapshot;

// These two values are set over the SoundSettings defaults, so a new emitter is a looping,
// positional sound until its fields say otherwise.
SoundSettings defaultSettings() {
    SoundSettings s;
    s.isLooping = true;
    s.is3D = true;
    return s;
}

} // namespace

AudioEmitter::AudioEmitter(bool clientOnly) : mSettings(defaultSettings()), mClientOnly(clientOnly) {
    addTypeMask(MarkerObjectType);
    // ScopeAlways keeps the emitter in scope for clients whatever their distance, so a far-off
    // emitter exists there too.
    if (!clientOnly) {
        setNetFlags(Ghostable | ScopeAlways);
    } else {
        // Nothing is received: every field applies at the first update.
        mDirty = AllBits;
    }
}

AudioEmitter::~AudioEmitter() = default;

void AudioEmitter::registerFields() {
    // Each field is tied to a member by its offset, and no setter of this class is named, so
    // writing a field sets no dirty bit. Edits are found afterwards by comparison in
    // inspectPostApply.
    Parent::registerFields();
    beginFieldGroup("Profile");
    declareScalarField("profile", TypeAudioProfilePtr, Offset(mProfile, E));
    declareScalarField("useProfileDescription", TypeBool, Offset(mUseProfileDescription, E));
    endFieldGroup("Profile");
    beginFieldGroup("Media");
    declareScalarField("description", TypeAudioDescriptionPtr, Offset(mDescription, E));
    declareScalarField("fileName", TypeFilename, Offset(mFileName, E));
    declareScalarField("type", TypeS32, Offset(mSettings.type, E));
    endFieldGroup("Media");
    beginFieldGroup("Sound");
    declareScalarField("volume", TypeF32, Offset(mSettings.volume, E));
    declareScalarField("outsideAmbient", TypeBool, Offset(mOutsideAmbient, E));
    declareScalarField("ReferenceDistance", TypeF32, Offset(mSettings.referenceDistance, E));
    declareScalarField("maxDistance", TypeF32, Offset(mSettings.maxDistance, E));
    endFieldGroup("Sound");
    beginFieldGroup("Looping");
    declareScalarField("isLooping", TypeBool, Offset(mSettings.isLooping, E));
    declareScalarField("loopCount", TypeS32, Offset(mSettings.loopCount, E));
    declareScalarField("minLoopGap", TypeS32, Offset(mSettings.minLoopGap, E));
    declareScalarField("maxLoopGap", TypeS32, Offset(mSettings.maxLoopGap, E));
    endFieldGroup("Looping");
    beginFieldGroup("Advanced");
    declareScalarField("enableVisualFeedback", TypeBool, Offset(mEnableVisualFeedback, E));
    declareScalarField("is3D", TypeBool, Offset(mSettings.is3D, E));
    declareScalarField("coneInsideAngle", TypeS32, Offset(mSettings.coneInsideAngle, E));
    declareScalarField("coneOutsideAngle", TypeS32, Offset(mSettings.coneOutsideAngle, E));
    declareScalarField("coneOutsideVolume", TypeF32, Offset(mSettings.coneOutsideVolume, E));
    declareScalarField("coneVector", TypePoint3F, Offset(mSettings.coneVector, E));
    endFieldGroup("Advanced");
}

// ---- Life -------------------------------------------------------------------------------------

bool AudioEmitter::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // No ids arrive over the network for this kind. Its dirty bits are all set, so createSound
    // looks both objects up again by id, and an id left at 0 would clear the pointers.
    if (mClientOnly) {
        mProfileId = mProfile ? mProfile->getId() : 0;
        mDescriptionId = mDescription ? mDescription->getId() : 0;
    }
    if (isGhost() || mClientOnly) {
        if (!update()) {
            Con::logError("AudioEmitter::onAdd: client failed initial update!");
            // A ghost stays in the world without a sound and is still registered with the ambient
            // manager; a client-only emitter is refused.
            if (mClientOnly) {
                return false;
            }
        }
        gAmbientAudioManager.registerEmitter(this);
    } else {
        // The server corrects the fields here and makes no sound itself.
        validateFields();
    }
    const Point3F& scale = getScale();
    // The box reaches one scale unit each way from the centre: scale (1,2,3) gives a box of 2 by 4
    // by 6. It is set before addToWorld so that the emitter is entered with its real bounds.
    setObjBox(Box3F(-scale, scale));
    recomputeWorldBox();
    addToWorld();
    return true;
}

void AudioEmitter::onRemove() {
    // The same condition as in onAdd, so registering and unregistering stay paired. The emitter
    // leaves the manager before its handle is stopped and cleared.
    if (isGhost() || mClientOnly) {
        gAmbientAudioManager.unregisterEmitter(this);
        alxStop(mAudioHandle);
        mAudioHandle = 0;
    }
    // The waiting event has this emitter as its target and must not fire after the removal.
    if (mLoopEventId != 0) {
        Sim::cancelQueuedEvent(mLoopEventId);
        mLoopEventId = 0;
    }
    removeFromWorld();
    Parent::onRemove();
}

void AudioEmitter::validateFields() {
    SoundSettings& s = mSettings;
    s.volume = clampTo(s.volume, 0.0f, 1.0f);
    // Any negative count becomes -1, the one value createRepeatingSource takes as endless.
    if (s.loopCount < 0) {
        s.loopCount = -1;
    }
    // The lower gap is held in a local because the next line overwrites maxLoopGap. Gaps given as
    // 500 and 200 are swapped to 200 and 500.
    const S32 low = std::min(s.minLoopGap, s.maxLoopGap);
    s.maxLoopGap = std::max(s.minLoopGap, s.maxLoopGap);
    s.minLoopGap = low < 1 ? 0 : low;
    // Distances and cone matter only to a positional sound; for others they are left as entered.
    if (!s.is3D) {
        return;
    }
    s.referenceDistance = std::max(0.0f, s.referenceDistance);
    // Keeps the maximum strictly above the reference distance: 20 and 10 become 20 and 20.01.
    // Written as a negated comparison, it also catches a maximum that is not a number.
    if (!(s.maxDistance > s.referenceDistance)) {
        s.maxDistance = s.referenceDistance + 0.01f;
    }
    s.coneInsideAngle = std::min(s.coneInsideAngle, 360);
    if (s.coneInsideAngle < 1) {
        s.coneInsideAngle = 0;
    }
    // The inner angle is the lower limit here, so it must be corrected first: inner 90 with outer
    // 45 gives outer 90.
    s.coneOutsideAngle = clampTo(s.coneOutsideAngle, s.coneInsideAngle, 360);
    s.coneOutsideVolume = clampTo(s.coneOutsideVolume, 0.0f, 1.0f);
    s.coneVector.normalize();
}

void AudioEmitter::setTransform(const Matrix44F& transform) {
    // The cone points along the transform's column 1, the same axis applyParameters sends as the
    // direction, so moving the emitter replaces any coneVector set before.
    transform.getColumn(1, mSettings.coneVector);
    Parent::setTransform(transform);
    markDirty(TransformUpdateMask);
}

// ---- Inspector edits ----------------------------------------------------------------------------

void AudioEmitter::inspectPreApply() {
    Parent::inspectPreApply();
    gEditSnapshot.position = getPosition();
    gEditSnapshot.profile = mProfile;
    gEditSnapshot.description = mDescription;
    gEditSnapshot.fileName = mFileName;
    gEditSnapshot.useProfileDescription = mUseProfileDescription;
    gEditSnapshot.settings = mSettings;
    gEditSnapshot.outsideAmbient = mOutsideAmbient;
}

void AudioEmitter::inspectPostApply() {
    Parent::inspectPostApply();
    const EditSnapshot& was = gEditSnapshot;
    const SoundSettings& s = mSettings;
    const SoundSettings& o = was.settings;
    // Each row pairs a comparison with the bit to raise, so a new replicated field needs a row
    // here and a member in EditSnapshot. mEnableVisualFeedback has no row, so changing it marks
    // nothing for sending.
    const struct { bool changed; U32 bit; } fields[] = {
        {was.profile != mProfile, ProfileBit},
        {was.description != mDescription, DescriptionBit},
        {was.fileName != mFileName, FileNameBit},
        {was.useProfileDescription != mUseProfileDescription, UseProfileDescriptionBit},
        {o.volume != s.volume, VolumeBit},
        {o.isLooping != s.isLooping, IsLoopingBit},
        {o.is3D != s.is3D, Is3DBit},
        {o.referenceDistance != s.referenceDistance, ReferenceDistanceBit},
        {o.maxDistance != s.maxDistance, MaxDistanceBit},
        {o.coneInsideAngle != s.coneInsideAngle, ConeInsideAngleBit},
        {o.coneOutsideAngle != s.coneOutsideAngle, ConeOutsideAngleBit},
        {o.coneOutsideVolume != s.coneOutsideVolume, ConeOutsideVolumeBit},
        {o.coneVector != s.coneVector, ConeVectorBit},
        {o.loopCount != s.loopCount, LoopCountBit},
        {o.minLoopGap != s.minLoopGap, MinLoopGapBit},
        {o.maxLoopGap != s.maxLoopGap, MaxLoopGapBit},
        {was.position != getPosition(), TransformBit},
        {o.type != s.type, TypeBit},
        {was.outsideAmbient != mOutsideAmbient, OutsideAmbientBit},
    };
    U32 changed = 0;
    for (const auto& field : fields) {
        changed |= field.changed ? field.bit : 0;
    }
    // Bits are added, not assigned, so changes still waiting from an earlier edit are kept.
    mDirty |= changed;
    if (changed) {
        markDirty(EditUpdateMask);
    }
}

// ---- The client's sound -------------------------------------------------------------------------

bool AudioEmitter::update() {
    // The countdown restarts only when the count itself changed. loopStep renews the sound without
    // this bit, so its own countdown carries on across repeats.
    if (mDirty & LoopCountBit) {
        mLoopsRemaining = mSettings.loopCount;
    }
    // Profile, description, file name or the choice between them always call for a new sound.
    bool renew = (mDirty & SourceBits) != 0;
    // Type, looping and 3D cannot be changed on a playing sound here, so they need a new one, as
    // do count and gaps while looping. With useProfileDescription set, the emitter's own values
    // for these do not trigger a renewal.
    if (!mUseProfileDescription) {
        renew = renew || (mDirty & NewSourceBits) ||
                (mSettings.isLooping && (mDirty & LoopingBits));
    }
    if (!renew) {
        applyParameters();
        return true;
    }
    return createSound();
}

// Only parameters changed: they are set on the playing sound.
void AudioEmitter::applyParameters() {
    // With no sound to set anything on, the dirty bits are kept.
    if (mAudioHandle == 0) {
        return;
    }
    if (mDirty & TransformBit) {
        const Matrix44F& transform = getTransform();
        Point3F position;
        Point3F forward;
        transform.getColumn(3, position);
        transform.getColumn(1, forward);
        alxSource3f(mAudioHandle, AL_POSITION, position.x, position.y, position.z);
        alxSource3f(mAudioHandle, AL_DIRECTION, forward.x, forward.y, forward.z);
    }
    // The values come from the profile's description, else the emitter's description object, else
    // its own fields. createSound chooses in the same order, so a change to the emitter's own
    // volume has no effect while a description object is in use.
    const SoundSettings* source = &mSettings;
    if (mUseProfileDescription && mProfile) {
        if (!mProfile->mDescription) {
            return;
        }
        source = &mProfile->mDescription->getSettings();
    } else if (mDescription) {
        source = &mDescription->getSettings();
    }
    if (mDirty & VolumeBit) {
        alxSourcef(mAudioHandle, AL_GAIN_LINEAR, source->volume);
    }
    // The two distances are sent together even if one changed.
    if (mDirty & (ReferenceDistanceBit | MaxDistanceBit)) {
        alxSourcef(mAudioHandle, AL_REFERENCE_DISTANCE, source->referenceDistance);
        alxSourcef(mAudioHandle, AL_MAX_DISTANCE, source->maxDistance);
    }
    if (mDirty & ConeInsideAngleBit) {
        alxSourcei(mAudioHandle, AL_CONE_INNER_ANGLE, source->coneInsideAngle);
    }
    if (mDirty & ConeOutsideAngleBit) {
        alxSourcei(mAudioHandle, AL_CONE_OUTER_ANGLE, source->coneOutsideAngle);
    }
    if (mDirty & ConeOutsideVolumeBit) {
        alxSourcef(mAudioHandle, AL_CONE_OUTER_GAIN, source->coneOutsideVolume);
    }
    // Also drops bits with no setting above. OutsideAmbientBit needs none, since the ambient
    // manager asks isOutsideAmbient for the current value.
    mDirty = 0;
}

bool AudioEmitter::createSound() {
    // The old sound goes first, so the emitter holds at most one handle, and a failure below
    // leaves it at 0.
    alxStop(mAudioHandle);
    mAudioHandle = 0;
    // Ids are turned into pointers only when their bit is set; otherwise the present pointers
    // stay. Id 0 means none.
    if (mDirty & ProfileBit) {
        mProfile = mProfileId ? AudioProfile::lookup(mProfileId) : nullptr;
    }
    if (mDirty & DescriptionBit) {
        mDescription =
            mDescriptionId ? dynamic_cast<AudioDescription*>(Sim::lookupObjectById(mDescriptionId))
                           : nullptr;
    }
    const Matrix44F& transform = getTransform();
    U32 handle = 0;
    if (mUseProfileDescription && mProfile) {
        handle = alxCreateSource(mProfile, &transform);
    } else {
        // The emitter's own file wins, and the profile's file is the fallback. A profile can thus
        // supply just the file while volume and cone come from elsewhere.
        const char* fileName = mFileName && mFileName[0] ? mFileName
                               : mProfile               ? mProfile->mFilename
                                                        : nullptr;
        if (!fileName || !fileName[0]) {
            Con::logError("AudioEmitter::update: invalid audio filename!");
            // mDirty is not cleared on this path, so the next update tries the same fields again.
            return false;
        }
        if (mDescription) {
            handle = alxCreateSource(mDescription, fileName, &transform);
        } else if (mSettings.isLooping) {
            handle = createRepeatingSource(fileName);
            if (handle == 0) {
                return true;
            }
        } else {
            handle = alxCreateSource(&mSettings, fileName, &transform);
        }
    }
    if (handle == 0) {
        Con::logError("AudioEmitter::update: failed to create source!");
        return false;
    }
    mAudioHandle = handle;
    alxPlay(mAudioHandle);
    mDirty = 0;
    return true;
}

// A looping sound: endless from the record when it repeats without gaps, else one play
// followed by a loop event after the sound's length and a random gap.
U32 AudioEmitter::createRepeatingSource(const char* fileName) {
    const S32 low = std::max(0, std::min(mSettings.minLoopGap, mSettings.maxLoopGap));
    const S32 high = std::max(mSettings.minLoopGap, mSettings.maxLoopGap);
    const Matrix44F& transform = getTransform();
    // Only an endless sound without gaps can be looped by the source itself, and it needs no
    // event. A count or a gap requires separate plays.
    if (mSettings.loopCount == -1 && high == 0) {
        return alxCreateSource(&mSettings, fileName, &transform);
    }
    // The flag is cleared in a copy, because loopStep checks the emitter's own isLooping to decide
    // whether to repeat.
    SoundSettings once = mSettings;
    once.isLooping = false;
    const U32 handle = alxCreateSource(&once, fileName, &transform);
    if (handle == 0) {
        return 0;
    }
    ResourceHandle buffer;
    buffer.assign(AudioBuffer::acquire(fileName));
    AudioBuffer* sound = dynamic_cast<AudioBuffer*>(buffer.getInstance());
    const S32 lengthMs = sound ? alxGetWaveLen(sound->ensureLoaded()) : 0;
    // Without a known length there is no moment to repeat at, so the sound plays just once.
    if (lengthMs != 0) {
        scheduleLoop(U32(lengthMs + ProcessRandom.randomIntInRange(low, high) + low));
    }
    return handle;
}

void AudioEmitter::scheduleLoop(U32 delayMs) {
    // At most one loop event is pending. A sound renewed by an edit replaces the old timer, which
    // would otherwise fire as well.
    if (mLoopEventId != 0) {
        Sim::cancelQueuedEvent(mLoopEventId);
    }
    mLoopEventId = Sim::queueEvent(this, new AudioEmitterLoopEvent, Sim::currentTime() + delayMs);
}

void AudioEmitter::loopStep() {
    // The event that called this has fired, so its id is cleared on the way out; onRemove and
    // scheduleLoop would otherwise cancel an id that is no longer queued.
    if (mLoopsRemaining == 0) {
        mLoopEventId = 0;
        return;
    }
    // A negative count is left alone and so never runs out. With loopCount 2, and the sound over
    // each time the event fires, the count goes 2, 1, 0 and the sound is heard three times: the
    // first play and two repeats.
    if (mLoopsRemaining > 0) {
        --mLoopsRemaining;
    }
    // The settings may have changed since the event was queued. Repeating by timer ends when the
    // profile's description rules, looping is off, or an endless sound has no gap and is looped by
    // its source.
    if ((mUseProfileDescription && mProfile) || !mSettings.isLooping ||
        (mSettings.loopCount <= 0 && mSettings.maxLoopGap == 0)) {
        mLoopEventId = 0;
        return;
    }
    // A sound that still plays is not cut off; the check comes again after LoopPollMs.
    if (alxIsPlaying(mAudioHandle)) {
        mLoopEventId = Sim::queueEvent(this, new AudioEmitterLoopEvent,
                                       Sim::currentTime() + LoopPollMs);
        return;
    }
    // Cleared before update, whose new sound may queue the next event and store its id here.
    mLoopEventId = 0;
    // These bits make update build a new sound and not merely set parameters. LoopCountBit is left
    // out, as it would refill the countdown.
    mDirty |= ProfileBit | DescriptionBit | FileNameBit;
    update();
}

void AudioEmitterLoopEvent::process(SimObject* target) {
    // The event carries a plain SimObject, so a target of another type, or null, is ignored.
    if (AudioEmitter* emitter = dynamic_cast<AudioEmitter*>(target)) {
        emitter->loopStep();
    }
}
