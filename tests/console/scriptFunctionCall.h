// Calling a global script function by name through its namespace entry, the way the
// interpreter calls it.
#pragma once

#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// argv[0] is the function name; a missing function fails the test and gives "".
inline std::string callScriptFunction(std::vector<const char*> argv) {
    Namespace::Entry* entry = Namespace::global()->lookupEntry(internString(argv[0]));
    EXPECT_NE(entry, nullptr) << argv[0];
    if (!entry) {
        return "";
    }
    const char* result = entry->invoke(S32(argv.size()), argv.data(), &gEvalState);
    return result ? result : "";
}

// The call written out, for traces: getWord("a b", "1").
inline std::string describeCall(const std::vector<const char*>& argv) {
    std::string text = std::string(argv[0]) + "(";
    for (size_t i = 1; i < argv.size(); ++i) {
        text += (i > 1 ? ", \"" : "\"") + std::string(argv[i]) + "\"";
    }
    return text + ")";
}

struct ScriptCallCase {
    std::vector<const char*> call;
    std::string expected;
};

// Runs each call and compares its result text.
inline void expectScriptResults(const std::vector<ScriptCallCase>& cases) {
    for (const ScriptCallCase& c : cases) {
        SCOPED_TRACE(describeCall(c.call));
        EXPECT_EQ(callScriptFunction(c.call), c.expected);
    }
}
