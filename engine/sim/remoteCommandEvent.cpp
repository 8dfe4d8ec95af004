// RemoteCommandEvent: the four argument encodings, the expansion and call at arrival, and
// the sending of a command with its echo line.
#include "sim/remoteCommandEvent.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/namespace.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/netStringCache.h"
#include "sim/remoteCommandLog.h"

#include <cerrno>
#include <cstdlib>

// Carries a script command and its arguments to the peer and calls the matching function there.
// sendRemoteCommand checks the command tag and posts an event, whose constructor turns tagged
// arguments into cache slots and whose write picks one of four encodings for each argument. On
// arrival unpack rebuilds the texts, and process expands the tags, checks the name, logs the call
// and runs the function named clientCmd or serverCmd plus the command. Slot numbers mean something
// only with the string cache of one connection, so an event belongs to the connection it was built
// for.
IMPLEMENT_CO_NETEVENT(RemoteCommandEvent);

namespace {

constexpr U32 CodeBits = 2;
constexpr U32 SmallMagnitude = 128;
constexpr U32 SmallBits = 7;
constexpr U32 MediumMagnitude = 32768;
constexpr U32 MediumBits = 15;
constexpr U32 LargeBits = 31;
constexpr U32 NameSize = 256;
constexpr U32 CallStackSize = 1024;
constexpr U32 LogLineSize = 4096;
// Arguments the outgoing echo line shows before ", ..".
constexpr S32 EchoedArguments = 9;

// Writes the sign, then the size flags, then the magnitude. writeBool returns the value it wrote,
// so each condition both sends its flag and picks the branch. For example, -300 sends a true sign,
// false for under 128, true for under 32768, then 300 in 15 bits. S32_MIN would not fit the 31-bit
// case; asInteger keeps it out.
void writeInteger(BitStream* stream, S32 value) {
    const U32 magnitude = value < 0 ? U32(-S64(value)) : U32(value);
    stream->writeBool(value < 0);
    if (stream->writeBool(magnitude < SmallMagnitude)) {
        stream->writeUnsigned(magnitude, SmallBits);
    } else if (stream->writeBool(magnitude < MediumMagnitude)) {
        stream->writeUnsigned(magnitude, MediumBits);
    } else {
        stream->writeUnsigned(magnitude, LargeBits);
    }
}

// Must read the flags in the order writeInteger sends them. At most 31 bits are read, so the
// magnitude fits an S32 and can be negated.
S32 readInteger(BitStream* stream) {
    const bool negative = stream->readBool();
    U32 magnitude = 0;
    if (stream->readBool()) {
        magnitude = stream->readUnsigned(SmallBits);
    } else if (stream->readBool()) {
        magnitude = stream->readUnsigned(MediumBits);
    } else {
        magnitude = stream->readUnsigned(LargeBits);
    }
    return negative ? -S32(magnitude) : S32(magnitude);
}

// Appends to a log line, cut at its end.
void appendTo(char* line, U32 size, const char* text) {
    const U32 length = stringLength(line);
    // A full line stays as it is, so callers can go on appending without checking for room.
    if (length + 1 < size) {
        stringCopyN(line + length, text, size - length - 1);
        line[size - 1] = '\0';
    }
}

void logOutgoing(NetConnection* connection, S32 argc, const char* const* argv) {
    char line[LogLineSize] = "";
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* name = table ? table->textOf(TaggedStringTable::parseTag(argv[0], false)) : nullptr;
    // argv[0] is the command, so argc - 1 counts its arguments: with argc 12, nine of the eleven
    // are shown and the line ends in ", ..".
    const S32 shown = argc - 1 < EchoedArguments ? argc - 1 : EchoedArguments;
    for (S32 i = 1; i <= shown; ++i) {
        appendTo(line, sizeof(line), argv[i]);
        if (i < shown) {
            appendTo(line, sizeof(line), ", ");
        }
    }
    if (argc - 1 > EchoedArguments) {
        appendTo(line, sizeof(line), ", ..");
    }
    char stack[CallStackSize];
    Con::logInfo("%s() - %s:%s(%s) %s", "sendRemoteCommand", connection->debugString(),
                 name ? name : argv[0], line, Con::getCallStackString(-1, stack, sizeof(stack)));
}

} // namespace

// ---- Encodings ----------------------------------------------------------------------------

bool RemoteCommandEvent::asInteger(const char* text, S32* value) {
    // strtoll would also take leading blanks or a plus sign, which the receiver could not restore
    // from the number.
    if (!(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(text, &end, 10);
    // S32_MIN is left out because its magnitude, 2147483648, needs 32 bits and the widest encoding
    // has 31.
    if (errno || *end || parsed <= S64(S32_MIN) || parsed > S64(S32_MAX)) {
        return false;
    }
    // Only text that prints back identically may travel as a number: "007" would arrive as "7" and
    // "-0" as "0", so both stay strings.
    const Con::NumberText printed{S32(parsed)};
    if (stringCompare(printed.text, text) != 0) {
        return false;
    }
    *value = S32(parsed);
    return true;
}

bool RemoteCommandEvent::isCommandName(const char* text) {
    if (!text[0]) {
        return false;
    }
    for (const char* c = text; *c; ++c) {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_') {
            return false;
        }
    }
    return true;
}

RemoteCommandEvent::RemoteCommandEvent(NetConnection* connection, S32 argc,
                                       const char* const* argv) {
    mArgc = argc < MaxArguments ? argc : MaxArguments;
    for (S32 i = 0; i < mArgc; ++i) {
        const U32 id = TaggedStringTable::parseTag(argv[i], false);
        if (!id) {
            setArgument(i, argv[i]);
            continue;
        }
        bool known = false;
        const U32 slot = connection->mapString(id, &known);
        // The id kept here is how write tells a tagged argument from plain text; the stored text
        // names the slot, not the id.
        mTags[i].set(id);
        char slotText[TaggedStringTable::TagTextSize];
        TaggedStringTable::formatTag(slot, slotText);
        setArgument(i, slotText);
    }
}

RemoteCommandEvent::~RemoteCommandEvent() {
    for (char* argument : mArgv) {
        memoryFree(argument);
    }
}

U32 RemoteCommandEvent::queuedBytes() const {
    U32 bytes = QueuedBytesBase;
    for (S32 i = 0; i < mArgc; ++i) {
        bytes += stringLength(mArgv[i]) + 1;
    }
    return bytes;
}

// Frees the old text before copying, so text must not point into the argument being replaced. Null
// is stored as an empty string.
void RemoteCommandEvent::setArgument(S32 index, const char* text) {
    memoryFree(mArgv[index]);
    mArgv[index] = stringDuplicate(text ? text : "", __FILE__, __LINE__);
}

void RemoteCommandEvent::write(NetConnection* connection, BitStream* stream) {
    stream->writeUnsigned(U32(mArgc), CountBits);
    for (S32 i = 0; i < mArgc; ++i) {
        const char* text = mArgv[i];
        S32 value = 0;
        // Empty text costs the two-bit code alone. A tagged argument is recognised by its id in
        // mTags, not by how its text looks.
        if (!text[0]) {
            stream->writeUnsigned(EmptyArgument, CodeBits);
        } else if (mTags[i].id()) {
            stream->writeUnsigned(TaggedArgument, CodeBits);
            stream->writeUnsigned(TaggedStringTable::parseTag(text, false),
                                  NetStringCache::SlotBits);
        } else if (asInteger(text, &value)) {
            stream->writeUnsigned(IntegerArgument, CodeBits);
            writeInteger(stream, value);
        } else {
            stream->writeUnsigned(StringArgument, CodeBits);
            stream->writeSizedString(text);
        }
    }
}

void RemoteCommandEvent::unpack(NetConnection* connection, BitStream* stream) {
    const U32 count = stream->readUnsigned(CountBits);
    // A count of 0 would leave no command name, and one above MaxArguments would run past the
    // argument arrays. Nothing more is read after the error.
    if (count == 0 || count > U32(MaxArguments)) {
        NetConnection::setPacketError("RemoteCommandEvent::unpack: argument count %u", count);
        return;
    }
    mArgc = S32(count);
    char text[BitStream::StringHistorySize];
    for (S32 i = 0; i < mArgc; ++i) {
        text[0] = '\0';
        switch (stream->readUnsigned(CodeBits)) {
        case EmptyArgument:
            break;
        case StringArgument:
            stream->readSizedString(text);
            break;
        case TaggedArgument:
            // expandArguments goes by this flag, so a string argument that happens to start with
            // the marker stays plain text.
            mReceivedTag[i] = true;
            text[0] = TaggedStringTable::TagMarker;
            formatBuffer(text + 1, sizeof(text) - 1, "%u",
                         stream->readUnsigned(NetStringCache::SlotBits));
            break;
        default:
            formatBuffer(text, sizeof(text), "%d", readInteger(stream));
            break;
        }
        setArgument(i, text);
    }
}

// ---- Arrival ------------------------------------------------------------------------------

// From the last argument to the first, so that each tagged one expands with the already
// expanded arguments after it.
void RemoteCommandEvent::expandArguments(NetConnection* connection) {
    char expanded[ExpansionSize];
    for (S32 i = mArgc; i-- > 0;) {
        if (!mReceivedTag[i]) {
            continue;
        }
        const U32 slot = TaggedStringTable::parseTag(mArgv[i], false);
        const U32 id =
            slot < NetStringCache::SlotCount ? connection->stringCache()->receivedIdAt(slot) : 0;
        // Passes the number of arguments after this one and where they start: with four arguments,
        // index 1 gets two, from index 2 on. The result needs its own buffer because setArgument
        // frees the old text.
        expandTaggedString(id, expanded, sizeof(expanded), mArgc - i - 1, mArgv + i + 1);
        setArgument(i, expanded);
    }
}

void RemoteCommandEvent::logIncoming(NetConnection* connection, const char* command) const {
    const bool echo = RemoteCommandLog::smEchoIncoming;
    const bool toServer = connection->isConnectionToServer();
    // With the echo off a client logs nothing, while a server still logs the command at debug
    // level.
    if (!echo && toServer) {
        return;
    }
    char line[LogLineSize] = "";
    appendTo(line, sizeof(line), connection->debugString());
    appendTo(line, sizeof(line), toServer ? ": clientCmd" : ": serverCmd");
    appendTo(line, sizeof(line), command);
    appendTo(line, sizeof(line), "(");
    if (RemoteCommandLog::isWithheld(command)) {
        appendTo(line, sizeof(line), "args withheld");
    } else {
        char id[16] = "";
        if (!toServer) {
            formatBuffer(id, sizeof(id), "%d", S32(sourceConnection()));
            appendTo(line, sizeof(line), id);
        }
        for (S32 i = 1; i < mArgc; ++i) {
            // On a server the connection id already stands first, so a comma is needed even before
            // argument 1.
            if (i > 1 || !toServer) {
                appendTo(line, sizeof(line), ", ");
            }
            appendTo(line, sizeof(line), mArgv[i]);
        }
    }
    appendTo(line, sizeof(line), ")");
    Con::logMessage(echo ? Con::LevelInfo : Con::LevelDebug, Con::LogSystem::Network, "%s", line);
}

// A client's command names are its own texts: its refusals are counted, not echoed.
void RemoteCommandEvent::refuse(NetConnection* connection, const char* command) const {
    if (!connection->isConnectionToServer()) {
        connection->countRefusal(PeerRefusals::Kind::UnknownCommand);
        return;
    }
    Con::logErrorIn(Con::LogSystem::Network,
                    "RemoteCommandEvent::process: refused command \"%s\" from %s", command,
                    connection->debugString());
}

void RemoteCommandEvent::process(NetConnection* connection) {
    if (mArgc < 1) {
        return;
    }
    expandArguments(connection);
    // The command name is what follows the first blank of the expanded text. Without a blank it is
    // empty, which isCommandName rejects.
    const char* blank = stringFindChar(mArgv[0], ' ');
    const char* command = blank ? blank + 1 : "";
    const bool toServer = connection->isConnectionToServer();
    char name[NameSize];
    formatBuffer(name, sizeof(name), "%s%s", toServer ? "clientCmd" : "serverCmd", command);
    // A server also requires the function to exist before it logs or calls anything; a client
    // checks only the characters of the name.
    if (!isCommandName(command) || (!toServer && !Con::isFunctionDefined(name))) {
        refuse(connection, command);
        return;
    }
    logIncoming(connection, command);
    const Con::NumberText id{S32(connection->getId())};
    // One place more than MaxArguments: the function name replaces argument 0, and a server
    // inserts the connection id before the rest.
    const char* argv[MaxArguments + 1];
    S32 argc = 0;
    argv[argc++] = name;
    if (!toServer) {
        argv[argc++] = id.text;
    }
    for (S32 i = 1; i < mArgc; ++i) {
        argv[argc++] = mArgv[i];
    }
    Con::callFunction(argc, argv);
}

// ---- Sending ------------------------------------------------------------------------------

void sendRemoteCommand(NetConnection* connection, S32 argc, const char* const* argv) {
    if (argc < 1 || !connection) {
        return;
    }
    if (RemoteCommandLog::smEchoOutgoing) {
        logOutgoing(connection, argc, argv);
    }
    const TaggedStringTable* table = TaggedStringTable::get();
    if (!table || !table->isLive(TaggedStringTable::parseTag(argv[0], false))) {
        Con::logErrorIn(Con::LogSystem::Script, "Remote Command Error - command must be a tag.");
        return;
    }
    // Covers just the arguments the event will keep, and runs before the event's constructor maps
    // their tags to slots.
    for (S32 i = 0; i < argc && i < RemoteCommandEvent::MaxArguments; ++i) {
        connection->checkString(argv[i]);
    }
    connection->postNetEvent(new RemoteCommandEvent(connection, argc, argv));
}
