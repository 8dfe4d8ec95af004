// Card profiling: the profile scripts and their records, and the preferences they set for a
// card the device has not profiled before.
#include "platformLinux/cardProfile.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/processor.h"
#include "core/vector.h"
#include "platform/glCapabilities.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "platformLinux/openGLDevice.h"

#include <cstring>

namespace {

// Holds the longest name built here, "IntelW2KCardProfiles.cs": 23 characters and the NUL.
constexpr U32 ScriptNameSize = 64;
// Both limits are inclusive: a total of 33 is still low and 66 still medium.
constexpr U32 LowProfileLimit = 33;
constexpr U32 MediumProfileLimit = 66;

// Both lists are filled by the script functions at the end of the file while the profile scripts
// run, and emptied when profileCard ends. A pointer findProfile returns is good only until its
// list next changes.
Vector<CardProfile> gCardProfiles;
Vector<OSCardProfile> gOSCardProfiles;

bool occursIn(const char* text, const std::string& part) {
    return stringFindSubstring(text, part.c_str()) != nullptr;
}

// The vendor text occurs in the driver's vendor string, and the renderer text is "*" or
// occurs in the driver's renderer string.
template <typename Profile>
const Profile* findProfile(const Vector<Profile>& profiles, const char* vendor,
                           const char* renderer) {
    // The first match wins, so a "*" record hides every later record whose vendor text also
    // matches.
    for (const Profile& profile : profiles) {
        if (occursIn(vendor, profile.vendor) &&
            (profile.renderer == "*" || occursIn(renderer, profile.renderer))) {
            return &profile;
        }
    }
    return nullptr;
}

U32 processorBonus(U32 mhz) {
    return mhz < 400 ? 0 : mhz < 600 ? 5 : mhz < 800 ? 10 : 15;
}

// The processor maker's and the system's scripts; this platform takes the newest system's
// path.
void runSystemProfileScripts() {
    // A processor without a name, or of any maker other than AMD, takes the Intel script.
    const ProcessorDescription& processor = processorDescription();
    const char* maker =
        processor.name && stringFindSubstring(processor.name, "AMD") ? "AMD" : "Intel";
    char name[ScriptNameSize];
    formatBuffer(name, sizeof(name), "%s%sCardProfiles.cs", maker, "W2K");
    runProfileScript(name);
}

// Three flags are stored inverted, because the record says what the card can do and the preference
// what to disable: lockArray, subImage and texCompress.
void applyCardProfile(const CardProfile& profile) {
    Con::setVariableBool("$pref::Video::safeModeOn", profile.safeMode);
    Con::setVariableBool("$pref::OpenGL::disableEXTCompiledVertexArray", !profile.lockArray);
    Con::setVariableBool("$pref::OpenGL::disableSubImage", !profile.subImage);
    Con::setVariableBool("$pref::TS::fogTexture", profile.fogTexture);
    Con::setVariableBool("$pref::OpenGL::noEnvColor", profile.noEnvColor);
    Con::setVariableBool("$pref::Video::clipHigh", profile.clipHigh);
    Con::setVariableBool("$pref::Video::deleteContext", profile.deleteContext);
    Con::setVariableBool("$pref::OpenGL::disableARBTextureCompression", !profile.texCompress);
    Con::setVariableBool("$pref::Interior::lockArrays", profile.interiorLock);
    Con::setVariableBool("$pref::TS::skipFirstFog", profile.skipFirstFog);
    Con::setVariableBool("$pref::Video::only16", profile.only16);
    Con::setVariableBool("$pref::OpenGL::noDrawArraysAlpha", profile.noArraysAlpha);
}

// Safe mode goes on, while none of the three "disable" preferences is set. Flags not named here
// keep the initial values CardProfile gives them.
void applyDefaultPreferences() {
    CardProfile defaults;
    defaults.safeMode = true;
    defaults.lockArray = true;
    defaults.subImage = true;
    defaults.deleteContext = true;
    defaults.texCompress = true;
    defaults.interiorLock = true;
    applyCardProfile(defaults);
}

// The performance script and the device preferences, for a card whose defaults were not set
// yet.
void applyPerformanceDefaults(const char* vendor, const char* renderer, const CardProfile* match) {
    // Both strings must equal the pair stored at the end of this function. The same card therefore
    // keeps whatever the user changed since, and a new vendor or renderer runs the whole step
    // again.
    if (std::strcmp(vendor, Con::getVariableValue("$pref::Video::defaultsVendor")) == 0 &&
        std::strcmp(renderer, Con::getVariableValue("$pref::Video::defaultsRenderer")) == 0) {
        return;
    }
    if (match) {
        // A match that gets here has a script name, since profileCard drops those without one. The
        // joined name is a temporary that lives until the call returns.
        runProfileScript((match->proFile + ".cs").c_str());
    } else {
        runProfileScript(performanceProfileScript(cardCapabilityScore(gGLCapabilities),
                                                  processorDescription().mhz));
    }
    // Without a record for the card, Direct3D is allowed and OpenGL is neither allowed nor
    // preferred.
    const OSCardProfile* system = findProfile(gOSCardProfiles, vendor, renderer);
    Con::setVariableBool("$pref::Video::allowOpenGL", system && system->allowOpenGL);
    Con::setVariableBool("$pref::Video::allowD3D", !system || system->allowD3D);
    Con::setVariableBool("$pref::Video::preferOpenGL", system && system->preferOpenGL);
    Con::setVariableValue("$pref::Video::defaultsVendor", vendor);
    Con::setVariableValue("$pref::Video::defaultsRenderer", renderer);
}

} // namespace

// With each flag 0 or 1 the score runs from 25 (no capability) to 105 (all). Multitexture and
// compiled vertex arrays alone give 5 * (10 + 3) = 65.
U32 cardCapabilityScore(const GLCapabilities& caps) {
    const U32 sum = 5 * (U32(caps.multitextureSupported) + 1) +
                    3 * U32(caps.compiledVertexArraySupported) +
                    2 * U32(caps.vertexArrayRangeSupported) + U32(caps.fxt1Supported) +
                    U32(caps.s3tcSupported) + U32(caps.textureCompressionSupported) +
                    U32(caps.packedPixelsSupported) + U32(caps.texEnvCombineSupported) +
                    U32(caps.generateMipmapSupported);
    return 5 * sum;
}

const char* performanceProfileScript(U32 score, U32 processorMhz) {
    // The processor can tip the class: a score of 65 stays medium at 399 MHz (65 + 0) but is high
    // at 400 MHz (65 + 5 = 70).
    const U32 total = score + processorBonus(processorMhz);
    if (total <= LowProfileLimit) {
        return "LowProfile.cs";
    }
    return total <= MediumProfileLimit ? "MediumProfile.cs" : "HighProfile.cs";
}

// A script that cannot be opened is skipped silently. Otherwise it has run to its end on return,
// so the records it adds can be searched at once.
void runProfileScript(const char* fileName) {
    File file;
    if (file.open(fileName, File::Read) != IoStatus::Ok) {
        return;
    }
    Vector<char> text;
    text.setSize(file.getSize() + 1);
    U32 bytesRead = 0;
    file.read(file.getSize(), text.data(), &bytesRead);
    // Terminated at the count actually read, so a short read leaves no stray bytes for eval.
    text[bytesRead] = '\0';
    file.close();
    Con::executeFunction(2, "eval", text.data());
}

void OpenGLDevice::profileCard(const char* vendor, const char* renderer) {
    runProfileScript("CardProfiles.cs");
    runSystemProfileScripts();
    const CardProfile* match = findProfile(gCardProfiles, vendor, renderer);
    // A record without a performance script counts as no match at all: its flags are ignored too,
    // and the defaults apply.
    if (match && match->proFile.empty()) {
        match = nullptr;
    }
    if (match) {
        applyCardProfile(*match);
    } else {
        applyDefaultPreferences();
    }
    Con::setVariableValue("$pref::Video::profiledVendor", vendor);
    Con::setVariableValue("$pref::Video::profiledRenderer", renderer);
    // When this is skipped the defaults pair stays unwritten, so a later call without the switch
    // still sets the performance preferences.
    if (!Con::getVariableBool("$DisableSystemProfiling", false)) {
        applyPerformanceDefaults(vendor, renderer, match);
    }
    // Emptied so that the next call, which runs the scripts again, does not pile up duplicates.
    // match must not be used past this point.
    gCardProfiles.clear();
    gOSCardProfiles.clear();
}

ConsoleFunction(addCardProfile, void, 16, 16, "") {
    CardProfile profile;
    profile.vendor = argv[1];
    profile.renderer = argv[2];
    // The order is that of the script's arguments 3 to 14; a flag added or moved here changes what
    // existing profile scripts mean.
    bool* const flags[] = {&profile.safeMode,      &profile.lockArray,   &profile.subImage,
                           &profile.fogTexture,    &profile.noEnvColor,  &profile.clipHigh,
                           &profile.deleteContext, &profile.texCompress, &profile.interiorLock,
                           &profile.skipFirstFog,  &profile.only16,      &profile.noArraysAlpha};
    for (U32 i = 0; i < 12; ++i) {
        *flags[i] = stringToBool(argv[3 + i]);
    }
    profile.proFile = argv[15];
    gCardProfiles.pushBack(profile);
}

// Takes vendor, renderer, then allowOpenGL, allowD3D and preferOpenGL. Duplicates are kept, but
// the search only reaches the earliest.
ConsoleFunction(addOSCardProfile, void, 6, 6, "") {
    OSCardProfile profile;
    profile.vendor = argv[1];
    profile.renderer = argv[2];
    profile.allowOpenGL = stringToBool(argv[3]);
    profile.allowD3D = stringToBool(argv[4]);
    profile.preferOpenGL = stringToBool(argv[5]);
    gOSCardProfiles.pushBack(profile);
}
