// The script functions of the load-test member program: starting its members, and a remote
// command sent on one given connection (the script's own sends go to the one server
// connection a member program has).
#include "loadMembers.h"

#include "console/consoleFunctions.h"
#include "sim/remoteCommandEvent.h"

ConsoleFunction(loadMembersStart, bool, 1, 1, "()") {
    return LoadMembers::start();
}

ConsoleMethod(GameConnection, loadCommand, void, 3, 0, "(taggedCommand, args...)") {
    sendRemoteCommand(object, argc - 2, argv + 2);
}
