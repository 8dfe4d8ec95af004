// The mode words of the command line. Every word is examined, also one that is the value of
// the option before it.
#include "platform/gameInterface.h"

#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Options whose value no native code reads; scripts see every word as "Game::argv%d".
struct ValueOption {
    const char* word;
    const char* missingValueError;
};

const ValueOption kValueOptions[] = {
    {"-webConfigFile", "must specify a web configuration"},
    {"-serverPort", "must specify a server port number"},
};

} // namespace

void GameInterface::readFlagWord(const char* word) {
    struct Flag {
        const char* word;
        bool GameInterface::*field;
    };
    static const Flag kFlags[] = {
        {"-dedicated", &GameInterface::mDedicated},     {"-server", &GameInterface::mDedicated},
        {"-standalone", &GameInterface::mStandalone},   {"-staging", &GameInterface::mStaging},
        {"-stagingrc", &GameInterface::mStagingRC},     {"-alpha", &GameInterface::mAlpha},
        {"-alphabuffer", &GameInterface::mAlphaBuffer}, {"-stereo", &GameInterface::mStereo},
    };
    for (const Flag& flag : kFlags) {
        if (stringCompareNoCase(word, flag.word) == 0) {
            this->*flag.field = true;
        }
    }
}

bool GameInterface::readCommandLineFlags(S32 argc, const char** argv) {
    for (S32 i = 0; i < argc; ++i) {
        readFlagWord(argv[i]);
        for (const ValueOption& option : kValueOptions) {
            if (stringCompareNoCase(argv[i], option.word) == 0 && i + 1 >= argc) {
                Con::logErrorIn(Con::LogSystem::Initialization, "%s", option.missingValueError);
                return false;
            }
        }
    }
    // The alpha buffer is only for the standalone client.
    mAlphaBuffer = mAlphaBuffer && mStandalone;
    return true;
}
