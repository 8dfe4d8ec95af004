// The OpenAL table: the one set of function pointers through which every OpenAL and ALC
// call of the program goes. The library is loaded at run time; before that, and again after
// it is unloaded, every entry holds a stub that does nothing and answers "nothing", so a
// call is always safe and the audio core simply cannot open a device.
#pragma once

#include "audio/openALFunctions.h"
#include "platform/types.h"

#include <AL/al.h>
#include <AL/alc.h>

// The EAX extension's two functions: looked up when the library offers "EAX", never called.
typedef ALenum (*EAXSetFunction)(const void* propertySet, ALuint property, ALuint source,
                                 ALvoid* value, ALuint size);
typedef ALenum (*EAXGetFunction)(const void* propertySet, ALuint property, ALuint source,
                                 ALvoid* value, ALuint size);

struct OpenALTable {
#define OPENAL_TABLE_ENTRY(name, pointerType) pointerType name;
    OPENAL_CORE_FUNCTIONS(OPENAL_TABLE_ENTRY)
#undef OPENAL_TABLE_ENTRY
    EAXSetFunction EAXSet;
    EAXGetFunction EAXGet;
};

// The process's table; holds the stubs from static initialisation on.
extern OpenALTable gOpenAL;

// The library the program loads: the system's OpenAL, found by the dynamic loader.
constexpr const char* OpenALLibraryName = "libopenal.so.1";

// Unloads whatever is loaded, then loads OpenALLibraryName (see loadOpenALLibrary).
bool loadOpenAL();
// Loads the named library and resolves the core functions in table order, logging
// " Missing OpenAL function '%s'" for each one it lacks; with any missing, the library is
// unloaded again (stubs back) and the result is false. A library that cannot be opened
// gives false without a message. The EAX entries are looked up when "EAX" is offered;
// their outcome does not change the result.
bool loadOpenALLibrary(const char* libraryName);
// Unloads the library, when one is loaded, and puts the stubs back.
void unloadOpenAL();
bool isOpenALLoaded();
// Fills every entry of the table with its stub.
void installOpenALStubs(OpenALTable& table);
