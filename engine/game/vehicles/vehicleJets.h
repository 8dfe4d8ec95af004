// What the flying and hover vehicles share on clients: node and sequence lookups by name,
// jet emitters run at named nodes, the nozzle animation (an activate sequence that turns
// into a maintain loop) and a looping sound that follows the vehicle.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class AudioProfile;
class ParticleEmitter;
class ParticleEmitterData;
class ShapeBase;
class TSAnimThread;
class TSShape;
class TSShapeInstance;

namespace VehicleJets {

// -1 when the shape is missing or has no such node or sequence.
S32 nodeIndex(const TSShape* shape, const char* name);
S32 sequenceIndex(const TSShape* shape, const char* name);

// The emitters of count nodes from first: when active each node (other than -1) emits from
// its last position to the node along the node's y axis for seconds, its emitter made on
// first use; when inactive each emitter deletes itself once empty and is forgotten.
void runEmitters(ShapeBase& vehicle, bool active, F32 seconds, ParticleEmitterData* data,
                 const S32* nodes, ParticleEmitter** emitters, U32 count,
                 const Point3F& velocity);

// The activate and maintain animation of one nozzle set.
struct NozzleAnimation {
    S32 activateSequence = -1;
    S32 maintainSequence = -1;
    TSAnimThread* activate = nullptr;
    TSAnimThread* maintain = nullptr;
    bool maintainPlaying = false;

    // Looks up both sequences; the activate thread starts at 0, paused.
    void bind(TSShapeInstance* instance, const char* activateName, const char* maintainName);
    void advance(TSShapeInstance* instance, bool active, F32 seconds);
};

// Plays profile while on (started when not playing, moved to the transform), stops it when
// off; handle is the sound's handle, 0 when silent.
void loopSound(U32& handle, AudioProfile* profile, bool on, const Matrix44F& transform);
void stopSound(U32& handle);

} // namespace VehicleJets
