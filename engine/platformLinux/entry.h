// The program entry: building the argument list and running the application.
#pragma once

#include "core/vector.h"

// Splits a command line into words at white space; quotes have no meaning.
void splitCommandLine(const char* commandLine, Vector<char*>& words);
void freeCommandLineWords(Vector<char*>& words);

// Runs the program with its argument list (element 0 is the program path) and returns
// the process exit code.
S32 runApplication(Vector<char*>& arguments);
