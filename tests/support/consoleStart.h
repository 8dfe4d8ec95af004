// The console and the object model of a test or fuzz program, started the way the program
// starts them: Con::startUp (registration records, command-line variables, the variables
// bound to native values such as "$Con::File", console types and classes), then the
// standard groups of the object model. What differs serves the programs' own checks: log
// lines carry no time stamp, and neither the console logger behind the console's
// scroll-back nor the log file's name is kept (programs install the loggers and files they
// look at themselves). Test programs reach it through consoleTestStart.h.
#pragma once

namespace TestConsole {

// False, with the reason logged, when the console does not start.
bool start();
// Tears down the object model, then stops the console (nothing when a program stopped it).
void stop();

} // namespace TestConsole
