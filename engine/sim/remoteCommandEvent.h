// RemoteCommandEvent: a script call sent to the peer ("commandToServer", "commandToClient"):
// a tagged command name and up to 19 arguments. The receiver expands the tagged arguments
// and calls "serverCmd" or "clientCmd" followed by the command text.
//
// Wire form (ordered): the argument count in 5 bits (1 to 20), then each argument as a
// 2-bit code: 0 the empty text; 1 a string of at most 255 characters; 2 a tagged text by its
// 5-bit cache slot; 3 an integer: a sign bit, then 1 bit set with a 7-bit magnitude, else 1
// bit set with a 15-bit magnitude, else a 31-bit magnitude.
#pragma once

#include "sim/netEvent.h"
#include "sim/taggedStringTable.h"

class RemoteCommandEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(RemoteCommandEvent, NetEvent);

    static constexpr S32 MaxArguments = 20;
    static constexpr U32 CountBits = 5;
    // The longest expansion of a received argument, terminator included.
    static constexpr U32 ExpansionSize = 1024;

    enum ArgumentCode : U32 {
        EmptyArgument = 0,
        StringArgument = 1,
        TaggedArgument = 2,
        IntegerArgument = 3,
    };

    RemoteCommandEvent() = default;
    // The sender's form: tagged arguments become their slots on connection, which already
    // holds them (checkString).
    RemoteCommandEvent(NetConnection* connection, S32 argc, const char* const* argv);
    ~RemoteCommandEvent() override;

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    // The event and the copies of its arguments.
    U32 queuedBytes() const override;

    // Whether the text travels as an integer: it starts with "-" or a digit and is its own
    // value printed with "%d"; -2147483648 does not fit the magnitude and goes as text.
    static bool asInteger(const char* text, S32* value);
    // The command text must be letters, digits and "_": a peer reaches only the functions
    // that begin with "serverCmd" or "clientCmd".
    static bool isCommandName(const char* text);

    S32 argumentCount() const { return mArgc; }
    const char* argument(S32 index) const { return mArgv[index]; }

private:
    void setArgument(S32 index, const char* text);
    void expandArguments(NetConnection* connection);
    void logIncoming(NetConnection* connection, const char* command) const;
    void refuse(NetConnection* connection, const char* command) const;

    S32 mArgc = 0;
    char* mArgv[MaxArguments] = {};
    TaggedStringRef mTags[MaxArguments];
    // Received as a cache slot: expanded at arrival.
    bool mReceivedTag[MaxArguments] = {};
};

// Sends a remote command: argv[0] the tagged name, then the arguments. An untagged name is
// refused with an error.
void sendRemoteCommand(NetConnection* connection, S32 argc, const char* const* argv);
