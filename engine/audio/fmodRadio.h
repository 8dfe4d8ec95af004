// The internet radio: one FModChannel per station address, and a stack of audio-zone
// entries that decides which station is heard. Script pushes an entry (owner object,
// address) when the listener enters a radio zone and pops it on leaving; only the station
// of the top entry plays, the one it replaced fades out. The radio also averages the
// backend's spectrum into 80 bands that avatars and effects move with.
//
// Main thread only, except the backend's callbacks; one mutex guards the channels' state
// and metadata.
#pragma once

#include "platform/types.h"

#include <string>

class FModChannel;

constexpr U32 FModMaxZoneEntries = 10;
constexpr U32 FModSpectrumBands = 80;
constexpr U32 FModBinsPerBand = 7;

// Starts the backend (44,100 Hz, 32 channels) while the display is enabled; false, with an
// info line naming the error, when it cannot start, and false without one when the display
// is off.
bool fmodInitialize();
// Closes every channel and empties the channel table and the stack, then the backend.
void fmodShutdown();
// Closes every channel's stream (the channels stay) and empties the stack.
void fmodClose();
// Pushes (owner, the address's channel) onto the stack and, unless muted, starts it; the
// channel is made on first use. False when the display is off or the stack is full.
bool fmodPushStream(S32 owner, const char* url);
// Pops the owner's top entry and starts the new top; entries of the owner below the top
// are removed instead, and the top keeps playing.
void fmodPopStream(S32 owner);
// The spectrum bands, then every channel's step with the master volume.
void fmodProcessFrame();
// Band 0..79; 0 for other indices.
F32 fmodGetSpectrumBand(S32 index);
// The top channel's volume / 255 x the master volume; 0 without a top.
F32 fmodGetEffectiveVolume();

// ---- The script functions' work on the top entry ("", 0 or false without one) ----
bool fmodIsPlaying();
bool fmodIsTopChannelAvailable();
std::string fmodCurrentStream();
std::string fmodStateString();
std::string fmodGetArtist();
std::string fmodGetTitle();
std::string fmodGetAlbum();
std::string fmodGetComment();
void fmodSetTopChannelVolume(F32 volume);
F32 fmodGetTopChannelVolume();
void fmodSetMasterVolume(F32 volume);
F32 fmodGetMasterVolume();
void fmodSetSourceVolume(F32 volume);
F32 fmodGetSourceVolume();
void fmodSetAttenuation(const char* text);
std::string fmodGetAttenuation();
// Muted fades the top out; unmuted starts it.
void fmodSetMute(bool muted);
void fmodStopTopChannel();
void fmodStartTopChannel();
// One info line per stack entry from the top: "stack %d: %s [%s]".
void fmodInfo();

// The millisecond clock of fades and back-offs (tests); null restores the real one.
void fmodSetClock(U32 (*clock)());
// The channel of an address, or null (tests and diagnostics).
const FModChannel* fmodFindChannel(const char* url);
U32 fmodStackDepth();
