// A console function of the global namespace called as the interpreter calls it: argv
// holds its name and then its arguments; the text it returns.
#pragma once

#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string call(std::vector<const char*> argv) {
    Namespace::Entry* entry = Namespace::global()->lookupEntry(internString(argv[0]));
    EXPECT_NE(entry, nullptr) << argv[0];
    return entry ? entry->invoke(S32(argv.size()), argv.data(), &gEvalState) : "";
}
