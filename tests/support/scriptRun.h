// Script text run in the test program's console, named fileName in messages when given: the
// result its top level returns.
#pragma once

#include "console/consoleCall.h"

#include <string>

inline std::string run(const std::string& text, const char* fileName = nullptr) {
    return Con::evaluateScript(text.c_str(), false, fileName);
}
