// What the test programs of the HTTP transfers and their users share: a test start-up that
// also defines the program's recording script methods, and the number of running transfers.
#pragma once

#include "support/consoleTestStart.h"

#include <string>

// The console start of consoleTestStart.h, then the script text (recorder methods); a test
// server's write to a closed connection must not end the program, so SIGPIPE is ignored.
// The network thread the transfers start is stopped at the end.
class NetworkTestEnvironment : public ConsoleTestEnvironment {
public:
    explicit NetworkTestEnvironment(std::string script) : mScript(std::move(script)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string mScript;
};

// The number of transfers the HTTP worker lists ("dumpCURLObjects"); -1 when it lists none.
int listedCurlTransfers();
