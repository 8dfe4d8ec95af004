// The console start of test programs (support/consoleStart.h) as a GoogleTest environment.
// A test program that needs nothing more registers it in one line:
//
//     testing::Environment* const gEnvironment =
//         testing::AddGlobalTestEnvironment(new ConsoleTestEnvironment);
//
// and one that starts more derives from it, calling its SetUp first and its TearDown last.
#pragma once

#include "support/consoleStart.h"

#include <gtest/gtest.h>

class ConsoleTestEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(TestConsole::start()) << "the console did not start"; }
    void TearDown() override { TestConsole::stop(); }
};
