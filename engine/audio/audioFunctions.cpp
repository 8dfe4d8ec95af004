// The sound layer's script functions over the audio core. Parameters are named through one
// table; handles travel as decimal numbers.
#include "audio/alxState.h"

#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "math/mMatrix.h"
#include "platform/platformString.h"

namespace {

// What a parameter name may be used for.
enum ParameterFlag : U32 {
    SourceParameter = 1u << 0,
    ListenerParameter = 1u << 1,
    ContextParameter = 1u << 2,
    GetParameter = 1u << 4,
    SetParameter = 1u << 5,
    IntegerValue = 1u << 6,
    FloatValue = 1u << 7,
    ThreeFloatValues = 1u << 8,
    SixFloatValues = 1u << 9,
};

struct ParameterName {
    const char* name;
    S32 value;
    U32 flags;
};

constexpr U32 SourceAndListener = SourceParameter | ListenerParameter;
constexpr U32 GetAndSet = GetParameter | SetParameter;

// Each name has a single row listing all its permitted uses together. The four context rows carry
// no value shape, since they are read as text, so a lookup for them must not ask for one.
const ParameterName kParameterNames[] = {
    {"AL_GAIN", AL_GAIN, SourceAndListener | GetAndSet | FloatValue},
    {"AL_GAIN_LINEAR", AL_GAIN_LINEAR, SourceAndListener | GetAndSet | FloatValue},
    {"AL_PITCH", AL_PITCH, SourceParameter | GetAndSet | FloatValue},
    {"AL_REFERENCE_DISTANCE", AL_REFERENCE_DISTANCE, SourceParameter | GetAndSet | FloatValue},
    {"AL_MAX_DISTANCE", AL_MAX_DISTANCE, SourceParameter | GetAndSet | FloatValue},
    {"AL_CONE_OUTER_GAIN", AL_CONE_OUTER_GAIN, SourceParameter | GetAndSet | FloatValue},
    {"AL_POSITION", AL_POSITION, SourceAndListener | GetAndSet | ThreeFloatValues},
    {"AL_DIRECTION", AL_DIRECTION, SourceParameter | GetAndSet | ThreeFloatValues},
    {"AL_VELOCITY", AL_VELOCITY, SourceAndListener | GetAndSet | ThreeFloatValues},
    {"AL_ORIENTATION", AL_ORIENTATION, ListenerParameter | SetParameter | SixFloatValues},
    {"AL_CONE_INNER_ANGLE", AL_CONE_INNER_ANGLE, SourceParameter | GetAndSet | IntegerValue},
    {"AL_CONE_OUTER_ANGLE", AL_CONE_OUTER_ANGLE, SourceParameter | GetAndSet | IntegerValue},
    {"AL_LOOPING", AL_LOOPING, SourceParameter | GetAndSet | IntegerValue},
    {"AL_VENDOR", AL_VENDOR, ContextParameter | GetParameter},
    {"AL_VERSION", AL_VERSION, ContextParameter | GetParameter},
    {"AL_RENDERER", AL_RENDERER, ContextParameter | GetParameter},
    {"AL_EXTENSIONS", AL_EXTENSIONS, ContextParameter | GetParameter},
};
// Stops the build when a row is added or dropped without this count being changed too.
static_assert(sizeof(kParameterNames) / sizeof(kParameterNames[0]) == 17,
              "the parameter table has 17 names");

// These masks are what the script functions pass to findParameter. AL_POSITION given to alxSourcef
// fails, for instance, because SourceSetFloat asks for FloatValue and that row has
// ThreeFloatValues instead.
constexpr U32 SourceSetFloat = SourceParameter | SetParameter | FloatValue;
constexpr U32 SourceSetThree = SourceParameter | SetParameter | ThreeFloatValues;
constexpr U32 SourceSetInteger = SourceParameter | SetParameter | IntegerValue;
constexpr U32 SourceGetFloat = SourceParameter | GetParameter | FloatValue;
constexpr U32 SourceGetThree = SourceParameter | GetParameter | ThreeFloatValues;
constexpr U32 SourceGetInteger = SourceParameter | GetParameter | IntegerValue;
constexpr U32 ListenerSetFloat = ListenerParameter | SetParameter | FloatValue;
constexpr U32 ListenerSetThree = ListenerParameter | SetParameter | ThreeFloatValues;
constexpr U32 ListenerGetFloat = ListenerParameter | GetParameter | FloatValue;
constexpr U32 ListenerGetThree = ListenerParameter | GetParameter | ThreeFloatValues;
constexpr U32 ListenerGetInteger = ListenerParameter | GetParameter | IntegerValue;
constexpr U32 ContextGet = ContextParameter | GetParameter;

constexpr U32 PointTextSize = 3 * Con::NumberTextSize;

// The first entry of that name (any case) carrying every required flag; otherwise logs
// "<caller>: invalid enum name '<name>'" and answers false.
bool findParameter(const char* caller, const char* name, U32 required, S32& value) {
    for (const ParameterName& entry : kParameterNames) {
        // All required bits must be present; extra ones in the row do not matter. AL_POSITION has
        // 1 + 2 + 16 + 32 + 256 = 307 and SourceGetThree is 1 + 16 + 256 = 273: 307 & 273 is 273,
        // a match. ListenerSetFloat is 2 + 32 + 128 = 162, and 307 & 162 is 34, so the row is
        // passed over.
        if ((entry.flags & required) == required && stringCompareNoCase(entry.name, name) == 0) {
            value = entry.value;
            return true;
        }
    }
    // A known name used in the wrong way ends here too: AL_PITCH asked of the listener is logged
    // just like a misspelt name. The caller's value stays as it was.
    Con::logError("%s: invalid enum name '%s'", caller, name);
    return false;
}

U32 handleOf(const char* text) {
    return stringToUnsigned(text, nullptr, 10);
}

// Script functions return handles as S32, so a handle with its top bit set reaches the script as a
// negative number: 4294967295 becomes -1.
S32 handleResult(U32 handle) {
    return static_cast<S32>(handle);
}

// A name that finds nothing and an object of another type both give null, because dynamic_cast
// passes null through. alxCreateSource relies on this to try one type after the other.
template <class T> T* lookupAs(const char* name) {
    return dynamic_cast<T*>(Sim::lookupObject(name));
}

// A transform without rotation at the given point.
Matrix44F transformAt(F32 x, F32 y, F32 z) {
    Matrix44F transform;
    // Columns count from 0, so this is the fourth one, which holds the position.
    transform.setColumn(3, Point3F(x, y, z));
    return transform;
}

// Arguments first..first + 2 as a point; missing ones are 0.
Matrix44F transformFromArguments(S32 argc, const char** argv, S32 first) {
    F32 coordinates[3] = {0.0f, 0.0f, 0.0f};
    // Stops at the end of the arguments as well as after three. With argc 4 and first 2, argv[2]
    // and argv[3] become x and y, and z stays 0.
    for (S32 i = 0; i < 3 && first + i < argc; ++i) {
        coordinates[i] = stringToFloat(argv[first + i]);
    }
    return transformAt(coordinates[0], coordinates[1], coordinates[2]);
}

const char* pointText(F32 x, F32 y, F32 z) {
    return Con::formatReturnText(PointTextSize, "%7.3f %7.3f %7.3f", x, y, z);
}

// alxPlay's profile form: (profile), (profile, "x y z") or (profile, x, y, z).
S32 playProfile(S32 argc, const char** argv) {
    const AudioProfile* profile = lookupAs<AudioProfile>(argv[1]);
    if (!profile) {
        Con::logInfo("Unable to locate audio profile '%s'", argv[1]);
        return 0;
    }
    // An argc of 2 or 4 takes neither branch below, and the position keeps what Point3F's
    // constructor gave it.
    Point3F position;
    if (argc == 3) {
        scanString(argv[2], "%g %g %g", &position.x, &position.y, &position.z);
    } else if (argc == 5) {
        position.set(stringToFloat(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4]));
    }
    const Matrix44F transform = transformAt(position.x, position.y, position.z);
    // The transform is passed even when the script gave no position, unlike in alxCreateSource,
    // which leaves it out for a lone profile.
    return handleResult(alxPlay(profile, &transform));
}

} // namespace

// The two numbers are the least and greatest argc, and argv[0] counts as one. So 2, 2 here means
// exactly one script argument, found in argv[1].
ConsoleFunction(alGetString, const char*, 2, 2, "") {
    S32 parameter = 0;
    if (!findParameter("alGetString", argv[1], ContextGet, parameter)) {
        return "";
    }
    const ALchar* text = gOpenAL.alGetString(parameter);
    // OpenAL may answer null, which must not reach the copy.
    return text ? Con::copyToReturnText(text, 0) : "";
}

ConsoleFunction(alxGetWaveLen, S32, 2, 2, "") {
    ResourceHandle handle;
    // The local handle keeps hold of the buffer while its length is worked out below.
    handle.assign(AudioBuffer::acquire(argv[1]));
    AudioBuffer* buffer = dynamic_cast<AudioBuffer*>(handle.getInstance());
    // The inner call is the audio core's function of the same name, not this one again; it takes
    // what ensureLoaded returns. A resource that is no AudioBuffer counts as length 0.
    return buffer ? alxGetWaveLen(buffer->ensureLoaded()) : 0;
}

// The type of the object named first decides how the rest is read: a profile may be followed by x,
// y, z, a description by a file name and then x, y, z. The profile is tried first.
ConsoleFunction(alxCreateSource, S32, 2, 6, "") {
    if (const AudioProfile* profile = lookupAs<AudioProfile>(argv[1])) {
        if (argc == 2) {
            return handleResult(alxCreateSource(profile));
        }
        const Matrix44F transform = transformFromArguments(argc, argv, 2);
        return handleResult(alxCreateSource(profile, &transform));
    }
    if (const AudioDescription* description = lookupAs<AudioDescription>(argv[1])) {
        const char* fileName = argc > 2 ? argv[2] : "";
        if (argc <= 3) {
            return handleResult(alxCreateSource(description, fileName));
        }
        // The file name sits in argv[2], so the coordinates start one place later than in the
        // profile form.
        const Matrix44F transform = transformFromArguments(argc, argv, 3);
        return handleResult(alxCreateSource(description, fileName, &transform));
    }
    Con::logInfo("Unable to locate audio profile/description '%s'", argv[1]);
    return 0;
}

ConsoleFunction(alxSourcef, void, 4, 4, "") {
    S32 parameter = 0;
    // A name that does not fit has already been logged by findParameter, and the source is left
    // untouched.
    if (findParameter("cAudio_alxSourcef", argv[2], SourceSetFloat, parameter)) {
        alxSourcef(handleOf(argv[1]), parameter, stringToFloat(argv[3]));
    }
}

ConsoleFunction(alxSource3f, void, 3, 6, "") {
    S32 parameter = 0;
    if (!findParameter("cAudio_alxSource3f", argv[2], SourceSetThree, parameter)) {
        return;
    }
    Point3F value;
    if (argc == 4) {
        scanString(argv[3], "%g %g %g", &value.x, &value.y, &value.z);
    } else if (argc == 6) {
        value.set(stringToFloat(argv[3]), stringToFloat(argv[4]), stringToFloat(argv[5]));
    } else {
        // The argc range 3 to 6 also lets 3 and 5 through, which are neither one text nor three
        // numbers, so they are turned away here. The name is checked earlier; if that is wrong
        // too, only the name is logged.
        Con::logError("cAudio_alxSource3f: wrong number of args");
        return;
    }
    alxSource3f(handleOf(argv[1]), parameter, value.x, value.y, value.z);
}

ConsoleFunction(alxSourcei, void, 4, 4, "") {
    S32 parameter = 0;
    if (findParameter("cAudio_alxSourcei", argv[2], SourceSetInteger, parameter)) {
        alxSourcei(handleOf(argv[1]), parameter, stringToInt(argv[3]));
    }
}

ConsoleFunction(alxGetSourcef, F32, 3, 3, "") {
    S32 parameter = 0;
    // Set beforehand because it is also the answer when the name is refused.
    F32 value = 0.0f;
    if (findParameter("cAudio_alxGetSourcef", argv[2], SourceGetFloat, parameter)) {
        alxGetSourcef(handleOf(argv[1]), parameter, &value);
    }
    return value;
}

ConsoleFunction(alxGetSource3f, const char*, 3, 3, "") {
    S32 parameter = 0;
    if (!findParameter("cAudio_alxGetSource3f", argv[2], SourceGetThree, parameter)) {
        return "0 0 0";
    }
    Point3F value;
    alxGetSource3f(handleOf(argv[1]), parameter, &value.x, &value.y, &value.z);
    return pointText(value.x, value.y, value.z);
}

ConsoleFunction(alxGetSourcei, S32, 3, 3, "") {
    S32 parameter = 0;
    S32 value = 0;
    if (findParameter("cAudio_alxGetSourcei", argv[2], SourceGetInteger, parameter)) {
        alxGetSourcei(handleOf(argv[1]), parameter, &value);
    }
    return value;
}

// A single non-zero number is a handle, and never looked up as a profile's id.
ConsoleFunction(alxPlay, S32, 2, 5, "") {
    if (argc == 2) {
        // Zero stands for no handle, so text that converts to 0 goes on to the profile lookup.
        // With further arguments this test is skipped and the first one is taken as a profile.
        if (const U32 handle = handleOf(argv[1])) {
            return handleResult(alxPlay(handle));
        }
    }
    return playProfile(argc, argv);
}

// Has no handle test: a lone number goes to the object lookup here, where alxPlay would take it as
// a sound's handle.
ConsoleFunction(alxPlay2, S32, 2, 5, "") {
    return playProfile(argc, argv);
}

ConsoleFunction(alxStop, void, 2, 2, "") {
    alxStop(handleOf(argv[1]));
}

ConsoleFunction(alxStopAll, void, 1, 1, "") {
    alxStopAll();
}

ConsoleFunction(alxIsPlaying, bool, 2, 5, "") {
    return alxIsPlaying(handleOf(argv[1]));
}

ConsoleFunction(alxListenerf, void, 3, 3, "") {
    S32 parameter = 0;
    // The two names that pass this mask are AL_GAIN and AL_GAIN_LINEAR.
    if (findParameter("alxListenerf", argv[1], ListenerSetFloat, parameter)) {
        alxListenerf(parameter, stringToFloat(argv[2]));
    }
}

ConsoleFunction(alListener3f, void, 3, 5, "") {
    S32 parameter = 0;
    if (!findParameter("alListener3f", argv[1], ListenerSetThree, parameter)) {
        return;
    }
    Point3F value;
    if (argc == 3) {
        scanString(argv[2], "%g %g %g", &value.x, &value.y, &value.z);
    } else if (argc == 5) {
        value.set(stringToFloat(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4]));
    } else {
        // Reached with argc 4, which the range 3 to 5 cannot exclude.
        Con::logError("alListener3f: wrong number of arguments");
        return;
    }
    // Goes straight to OpenAL, while alxListenerf goes through the audio core. AL_POSITION and
    // AL_VELOCITY are the names that get this far.
    gOpenAL.alListener3f(parameter, value.x, value.y, value.z);
}

ConsoleFunction(alxGetListenerf, F32, 2, 2, "") {
    S32 parameter = 0;
    if (!findParameter("alxGetListenerf", argv[1], ListenerGetFloat, parameter)) {
        return 0.0f;
    }
    return alxGetListenerf(parameter);
}

ConsoleFunction(alGetListener3f, const char*, 2, 2, "") {
    S32 parameter = 0;
    if (!findParameter("alGetListener3f", argv[1], ListenerGetThree, parameter)) {
        return "0 0 0";
    }
    Point3F value;
    gOpenAL.alGetListener3f(parameter, &value.x, &value.y, &value.z);
    return pointText(value.x, value.y, value.z);
}

// No name of the table is an integer listener parameter.
ConsoleFunction(alGetListeneri, S32, 2, 2, "") {
    S32 parameter = 0;
    if (!findParameter("alGetListeneri", argv[1], ListenerGetInteger, parameter)) {
        return 0;
    }
    ALint value = 0;
    gOpenAL.alGetListeneri(parameter, &value);
    return value;
}

// handleOf serves here as a plain decimal reader for the channel argument.
ConsoleFunction(alxGetChannelVolume, F32, 2, 2, "") {
    return alxGetChannelVolume(handleOf(argv[1]));
}

ConsoleFunction(alxSetChannelVolume, bool, 3, 3, "") {
    return alxSetChannelVolume(handleOf(argv[1]), stringToFloat(argv[2]));
}

ConsoleFunction(alxGetStreamPosition, F32, 2, 2, "") {
    return alxGetStreamPosition(handleOf(argv[1]));
}

ConsoleFunction(alxGetStreamDuration, F32, 2, 2, "") {
    return alxGetStreamDuration(handleOf(argv[1]));
}

ConsoleFunction(alxSeekToStreamPosition, bool, 3, 3, "") {
    return alxSeekToStreamPosition(handleOf(argv[1]), stringToFloat(argv[2]));
}

ConsoleFunction(alxIsPaused, bool, 2, 5, "") {
    return alxIsPaused(handleOf(argv[1]));
}

ConsoleFunction(alxPauseAll, void, 1, 1, "") {
    alxPauseAll();
}

ConsoleFunction(alxPause, void, 2, 2, "") {
    alxPause(handleOf(argv[1]));
}

ConsoleFunction(alxUnpauseAll, void, 1, 1, "") {
    alxUnpauseAll();
}

ConsoleFunction(alxUnpause, void, 2, 2, "") {
    alxUnpause(handleOf(argv[1]));
}
