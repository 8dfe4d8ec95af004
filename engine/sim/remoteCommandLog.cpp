// The remote-command log switches and the map of commands whose arguments are withheld.
#include "sim/remoteCommandLog.h"

#include "console/stringMap.h"

U8 RemoteCommandLog::smEchoOutgoing = 0;
U8 RemoteCommandLog::smEchoIncoming = 0;

namespace {

// Command names compare as script function names do, ignoring case.
StringMap& withheldCommands() {
    static StringMap* map = new StringMap(true);
    return *map;
}

} // namespace

void RemoteCommandLog::setWithheld(const char* command, bool withheld) {
    withheldCommands().put(command, withheld ? "1" : "0");
}

bool RemoteCommandLog::isWithheld(const char* command) {
    const char* value = withheldCommands().get(command);
    return value && value[0] == '1';
}
