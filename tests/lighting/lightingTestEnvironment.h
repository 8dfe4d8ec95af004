// What the lighting tests share: the GL context of the test program.
#pragma once

#include <gtest/gtest.h>

// Opens the one context of the test program on first use (64 x 64).
void openLightingGLContext();
