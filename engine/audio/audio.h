// The audio core (the alx operations): one OpenAL device and context, 16 mixer slots, 32
// volume channels and the bookkeeping that lets far more sounds exist than there are slots.
// Every sound of the program goes through these operations, on the main thread.
//
// Sounds are named by handles: 0 is no sound; bit 31 marks a looping buffered sound and
// bit 30 a streaming one. Two handles name the same sound when they are equal under
// HandleIdentityMask. Volumes are linear, 0..1; OpenAL gains come from one 128-entry table.
#pragma once

#include "audio/openAL.h"
#include "platform/types.h"

class AudioDescription;
class AudioEnvironment;
class AudioProfile;
class AudioSampleEnvironment;
class AudioStreamSource;
struct Matrix44F;
struct SoundSettings;

// The sound's linear volume, as a parameter of the alx source and listener operations.
constexpr S32 AL_GAIN_LINEAR = 0xFF01;

constexpr U32 HandleIdentityMask = 0x4fffffff;
constexpr U32 HandleLoopingBit = 0x80000000;
constexpr U32 HandleStreamingBit = 0x40000000;

// Loads OpenAL, opens the default device and a context, makes the 16 sources; false when
// any of it fails (what was opened stays open until audioShutdown).
bool audioStartup();
// Stops every sound, frees the records and sources, closes context and device and unloads
// OpenAL.
void audioShutdown();

// A sound made ready without starting it; 0 when refused. A transform places a 3-D sound
// (position in its fourth column, forward axis in its second).
U32 alxCreateSource(const SoundSettings* settings, const char* fileName,
                    const Matrix44F* transform = nullptr,
                    AudioSampleEnvironment* environment = nullptr);
U32 alxCreateSource(const AudioDescription* description, const char* fileName,
                    const Matrix44F* transform = nullptr,
                    AudioSampleEnvironment* environment = nullptr);
U32 alxCreateSource(const AudioProfile* profile, const Matrix44F* transform = nullptr);
// Starts a created sound; the handle, or 0 when it names no sound.
U32 alxPlay(U32 handle);
U32 alxPlay(const AudioProfile* profile, const Matrix44F* transform = nullptr);
// Stops the sound and forgets it.
void alxStop(U32 handle);
void alxStopAll();
bool alxIsPlaying(U32 handle);
bool alxIsPaused(U32 handle);

// Source parameters: OpenAL's, or AL_GAIN_LINEAR.
void alxSourcef(U32 handle, S32 parameter, F32 value);
void alxSource3f(U32 handle, S32 parameter, F32 x, F32 y, F32 z);
void alxSourcei(U32 handle, S32 parameter, S32 value);
// A handle that names no sound leaves the output as it was.
void alxGetSourcef(U32 handle, S32 parameter, F32* value);
void alxGetSource3f(U32 handle, S32 parameter, F32* x, F32* y, F32* z);
void alxGetSourcei(U32 handle, S32 parameter, S32* value);
void alxSourceTransform(U32 handle, const Matrix44F& transform);

void alxListenerTransform(const Matrix44F& transform);
void alxListenerf(S32 parameter, F32 value);
F32 alxGetListenerf(S32 parameter);
// Without OpenAL the outputs stay as they were.
void alxGetListener3f(S32 parameter, F32* x, F32* y, F32* z);

bool alxSetChannelVolume(U32 channel, F32 volume);
F32 alxGetChannelVolume(U32 channel);

// Streams only: other sounds are not affected.
void alxPause(U32 handle);
void alxUnpause(U32 handle);
void alxPauseAll();
void alxUnpauseAll();
// Seconds; -1 when the handle names no stream.
F32 alxGetStreamPosition(U32 handle);
F32 alxGetStreamDuration(U32 handle);
bool alxSeekToStreamPosition(U32 handle, F32 seconds);
AudioStreamSource* alxFindStream(U32 handle);

// The playing length of an OpenAL buffer in milliseconds; 0, with an error, when OpenAL
// does not know it.
S32 alxGetWaveLen(ALuint buffer);
AudioEnvironment* alxGetEnvironment();

// The per-frame update: distance gains, finished slots reclaimed, scores, restarts and
// stream refills.
void alxProcessFrame();

F32 linearToGain(F32 linear);
F32 gainToLinear(F32 gain);
