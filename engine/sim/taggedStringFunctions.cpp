// The script functions of tagged strings and remote commands.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/remoteCommandEvent.h"
#include "sim/remoteCommandLog.h"
#include "sim/taggedStringTable.h"

namespace {

// "buildTaggedString" output: 511 characters and the terminator.
constexpr U32 BuiltTextSize = 512;
constexpr U32 TaggedStringFunctionsCallStackSize = 1024;

// Never returns null. A missing table, a malformed tag and an id with no live string all give the
// empty text.
const char* textOfTag(const char* tag, bool markerOptional) {
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* text =
        table ? table->textOf(TaggedStringTable::parseTag(tag, markerOptional)) : nullptr;
    return text ? text : "";
}

} // namespace

ConsoleFunction(addTaggedString, const char*, 2, 2, "(text)") {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return "";
    }
    // intern leaves an engine reference behind, which is swapped for a script one. The script
    // reference must be added first: a new string goes from 1 engine and 0 script references to 1
    // and 1, then 0 and 1. Released first, it would reach zero and be freed.
    const U32 id = table->intern(argv[1]);
    table->addScriptRef(id);
    table->release(id, false);
    char* tag = Con::allocReturnString(TaggedStringTable::TagTextSize);
    char text[TaggedStringTable::TagTextSize];
    // formatTag accepts only an array of exactly TagTextSize, so the tag is formatted locally and
    // then copied to the return buffer.
    TaggedStringTable::formatTag(id, text);
    stringCopy(tag, text);
    return tag;
}

// The first character is taken as the marker, whatever it is.
ConsoleFunction(removeTaggedString, void, 2, 2, "(tag)") {
    TaggedStringTable* table = TaggedStringTable::get();
    // The test for an empty text keeps argv[1] + 1 inside the string.
    if (table && argv[1][0]) {
        table->release(TaggedStringTable::parseTag(argv[1] + 1, true), true);
    }
}

ConsoleFunction(getTaggedString, const char*, 2, 2, "(tag)") {
    return textOfTag(argv[1], true);
}

ConsoleFunction(buildTaggedString, const char*, 2, 11, "(tag, arg1, ...arg9)") {
    char* built = Con::allocReturnString(BuiltTextSize);
    // argc counts the function name and the tag, so at most nine arguments remain, matching %1 to
    // %9. The tag needs its marker here; without it the result is empty.
    buildTaggedString(textOfTag(argv[1], false), built, BuiltTextSize, argc - 2, argv + 2);
    return built;
}

ConsoleFunction(commandToServer, void, 2, 21, "(tag, arg1, ...arg19)") {
    NetConnection* server = NetConnection::getConnectionToServer();
    if (server) {
        // The tag travels as the first element of the list, so it is included in the count. With
        // no server connection the command is dropped silently.
        sendRemoteCommand(server, argc - 1, argv + 1);
    }
}

ConsoleFunction(commandToClient, void, 3, 22, "(client, tag, arg1, ...arg19)") {
    SimObject* object = Sim::lookupObject(argv[1]);
    if (!object || !object->isClassNetConnection()) {
        char stack[TaggedStringFunctionsCallStackSize];
        Con::logError("%s() - invalid client: %s '%s'. %s", "ccommandToClient", argv[1], argv[2],
                      Con::getCallStackString(-1, stack, sizeof(stack)));
        return;
    }
    // Skips the function name and the client, so the list starts with the tag just as in
    // commandToServer.
    sendRemoteCommand(static_cast<NetConnection*>(object), argc - 2, argv + 2);
}

ConsoleFunction(setExceptedServerCommandPrint, void, 3, 3, "(command, withheld)") {
    RemoteCommandLog::setWithheld(argv[1], stringToBool(argv[2]));
}

ConsoleFunction(getExceptedServerCommandPrint, bool, 2, 2, "(command)") {
    return RemoteCommandLog::isWithheld(argv[1]);
}
