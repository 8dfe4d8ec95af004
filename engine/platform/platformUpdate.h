// The update check at start-up and the start of the separate updater program.
#pragma once

#include "platform/types.h"

// Asks the download host named by "-download" for the newest build number and, when it is
// newer than this build, runs the updater and waits for it. The first list given is kept
// for "launchClientUpdater". "-standalone" or "-noupdate" skip the check.
bool checkForUpdate(S32 argc, const char** argv);
// The leading decimal number of a version file (blanks before it skipped); -1 when it
// starts with none or the number does not fit.
S32 parseVersionNumber(const char* text, U32 size);
// The leading decimal number of the text at the address; -1 on any failure.
S32 fetchVersionNumber(const char* address);
// launchUpdater with the "-download", "-mainsite", "-staging", "-stagingrc" and "-alpha"
// words of the list; false when the host or the site is missing.
bool runUpdaterFromCommandLine(S32 argc, const char** argv, bool exitAfterStart);
// Copies "bin/_update" of the working folder into a private temporary folder and runs the
// copy with the installation's options. Waiting, true exactly when it ended with 0 (and
// true when there is nothing to run); with exitAfterStart a started updater ends the
// client, and false is returned when it could not be started.
bool launchUpdater(const char* downloadHost, const char* mainSite, bool staging, bool alpha,
                   bool stagingRc, bool exitAfterStart);
// Forgets the argument list kept by the first check (tests).
void forgetUpdateArguments();
