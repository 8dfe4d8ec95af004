// What the test advertising engine records and answers; the tests reach it through the
// library's second export, fakeDfState.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

struct FakeDfState {
    // Answers.
    S32 initResult = 0;
    S32 createResult = 0;
    S32 startZoneResult = 0;
    S32 isDefault = 0;
    std::string url;
    bool notTexture = false;
    S32 source = 1;
    // Records.
    U32 version = 0;
    std::u16string root;
    std::u16string user;
    bool reservedZero = true;
    std::vector<std::string> calls; // "init", "release", "create:name", "destroy:name", ...
    std::vector<F32> updates;
    std::vector<std::string> reports; // "name:event[:size:angle]"
};

typedef FakeDfState* (*FakeDfStateFunction)();
