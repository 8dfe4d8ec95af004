// The identity of this build: version numbers, build date, product and maker names.
#pragma once

// "unknown" when the build carries no number.
const char* buildVersionString();
const char* protocolVersionString();
const char* compileTimeString();
const char* buildKindString();
const char* getProductName();
const char* getMakerName();

// The compiler number reported by "-version".
constexpr int CompilerVersionNumber = 1400;
