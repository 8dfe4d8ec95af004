// The 63 core OpenAL and ALC functions of the OpenAL table, in table order (the order they
// are loaded and their stubs installed), each with its function-pointer type.
//
// X(name, pointerType) is applied to every entry; this header includes nothing, so a
// library that only exports the names can use the list as well.
#pragma once

// Keeps the table's fields, stubs and symbol lookups in step by generating all three from one
// list. Expanding it with a different X declares the pointers in OpenALTable, points each at a
// stub, or fills each through dlsym. The name is also turned into the string that is looked up, so
// it must match the library's exported symbol exactly. A listed function that the library lacks
// makes the whole load fail, so an optional one belongs outside the list, as the EAX pair does.
// Wherever the pointer types are expanded, the OpenAL headers must be included. Each line but the
// last needs its trailing backslash.
#define OPENAL_CORE_FUNCTIONS(X)                                                                   \
    X(alEnable, LPALENABLE)                                                                        \
    X(alDisable, LPALDISABLE)                                                                      \
    X(alIsEnabled, LPALISENABLED)                                                                  \
    X(alGetBoolean, LPALGETBOOLEAN)                                                                \
    X(alGetInteger, LPALGETINTEGER)                                                                \
    X(alGetFloat, LPALGETFLOAT)                                                                    \
    X(alGetDouble, LPALGETDOUBLE)                                                                  \
    X(alGetBooleanv, LPALGETBOOLEANV)                                                              \
    X(alGetIntegerv, LPALGETINTEGERV)                                                              \
    X(alGetFloatv, LPALGETFLOATV)                                                                  \
    X(alGetDoublev, LPALGETDOUBLEV)                                                                \
    X(alGetString, LPALGETSTRING)                                                                  \
    X(alGetError, LPALGETERROR)                                                                    \
    X(alIsExtensionPresent, LPALISEXTENSIONPRESENT)                                                \
    X(alGetProcAddress, LPALGETPROCADDRESS)                                                        \
    X(alGetEnumValue, LPALGETENUMVALUE)                                                            \
    X(alListeneri, LPALLISTENERI)                                                                  \
    X(alListenerf, LPALLISTENERF)                                                                  \
    X(alListener3f, LPALLISTENER3F)                                                                \
    X(alListenerfv, LPALLISTENERFV)                                                                \
    X(alGetListeneri, LPALGETLISTENERI)                                                            \
    X(alGetListenerf, LPALGETLISTENERF)                                                            \
    X(alGetListener3f, LPALGETLISTENER3F)                                                          \
    X(alGetListenerfv, LPALGETLISTENERFV)                                                          \
    X(alGenSources, LPALGENSOURCES)                                                                \
    X(alDeleteSources, LPALDELETESOURCES)                                                          \
    X(alIsSource, LPALISSOURCE)                                                                    \
    X(alSourcei, LPALSOURCEI)                                                                      \
    X(alSourcef, LPALSOURCEF)                                                                      \
    X(alSource3f, LPALSOURCE3F)                                                                    \
    X(alSourcefv, LPALSOURCEFV)                                                                    \
    X(alGetSourcei, LPALGETSOURCEI)                                                                \
    X(alGetSourcef, LPALGETSOURCEF)                                                                \
    X(alGetSourcefv, LPALGETSOURCEFV)                                                              \
    X(alSourcePlayv, LPALSOURCEPLAYV)                                                              \
    X(alSourcePausev, LPALSOURCEPAUSEV)                                                            \
    X(alSourceStopv, LPALSOURCESTOPV)                                                              \
    X(alSourceRewindv, LPALSOURCEREWINDV)                                                          \
    X(alSourcePlay, LPALSOURCEPLAY)                                                                \
    X(alSourcePause, LPALSOURCEPAUSE)                                                              \
    X(alSourceStop, LPALSOURCESTOP)                                                                \
    X(alSourceRewind, LPALSOURCEREWIND)                                                            \
    X(alGenBuffers, LPALGENBUFFERS)                                                                \
    X(alDeleteBuffers, LPALDELETEBUFFERS)                                                          \
    X(alIsBuffer, LPALISBUFFER)                                                                    \
    X(alBufferData, LPALBUFFERDATA)                                                                \
    X(alGetBufferi, LPALGETBUFFERI)                                                                \
    X(alGetBufferf, LPALGETBUFFERF)                                                                \
    X(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS)                                                \
    X(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS)                                            \
    X(alDistanceModel, LPALDISTANCEMODEL)                                                          \
    X(alDopplerFactor, LPALDOPPLERFACTOR)                                                          \
    X(alDopplerVelocity, LPALDOPPLERVELOCITY)                                                      \
    X(alcOpenDevice, LPALCOPENDEVICE)                                                              \
    X(alcCloseDevice, LPALCCLOSEDEVICE)                                                            \
    X(alcCreateContext, LPALCCREATECONTEXT)                                                        \
    X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT)                                              \
    X(alcProcessContext, LPALCPROCESSCONTEXT)                                                      \
    X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)                                                \
    X(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE)                                                \
    X(alcSuspendContext, LPALCSUSPENDCONTEXT)                                                      \
    X(alcDestroyContext, LPALCDESTROYCONTEXT)                                                      \
    X(alcGetError, LPALCGETERROR)
