// Resetting a sound record for reuse.
#include "audio/soundRecord.h"

#include "audio/audioSampleEnvironment.h"

// Returns every field to its in-class default; LoopingSound::reset calls this before it releases
// its buffer.
void SoundRecord::resetRecord() {
    handle = 0;
    settings = SoundSettings();
    environment = nullptr;
    position = Point3F();
    direction.set(0.0f, 1.0f, 0.0f);
    pitch = 1.0f;
    score = 0.0f;
    slotLossTimeMs = 0;
}
