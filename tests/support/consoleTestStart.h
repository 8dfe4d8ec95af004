// The console and the object model of a test program, started the way the program starts
// them: Con::startUp (registration records, command-line variables, the variables bound to
// native values such as "$Con::File", console types and classes), then the standard
// groups of the object model. What differs serves the tests' own checks: log lines carry
// no time stamp, and neither the console logger behind the console's scroll-back nor the
// log file's name is kept (tests install the loggers and files they look at themselves).
//
// A test program that needs nothing more registers the environment in one line:
//
//     testing::Environment* const gEnvironment =
//         testing::AddGlobalTestEnvironment(new ConsoleTestEnvironment);
//
// and one that starts more derives from it, calling its SetUp first and its TearDown last.
#pragma once

#include <gtest/gtest.h>

namespace TestConsole {

void start();
// Tears down the object model, then stops the console (nothing when a test stopped it).
void stop();

} // namespace TestConsole

class ConsoleTestEnvironment : public testing::Environment {
public:
    void SetUp() override { TestConsole::start(); }
    void TearDown() override { TestConsole::stop(); }
};
