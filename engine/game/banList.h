// BanList: the server's table of banned players for its scripts: each entry pairs a player's
// unique id with a network address and an expiry in calendar seconds (0 for never). One
// process-wide table serves the "BanList::" script functions; it can be exported as a script
// that re-creates it when executed. The table is no script class: the native functions of
// a class's namespace run only with an object of the class, and these take none.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class Stream;

class BanList {
public:
    static constexpr U32 AddressSize = 128;

    struct Entry {
        S32 uniqueId = 0;
        char transportAddress[AddressSize] = {};
        S32 bannedUntil = 0; // calendar seconds; 0 for a permanent ban
    };

    // The process-wide table.
    static BanList& instance();

    // An expiry before now is ignored; a known id only gets the new expiry; a new entry keeps
    // the address, with the port of an "ip:" address replaced by "*". An address longer than
    // the entry holds is cut.
    void addAbsolute(S32 uniqueId, const char* address, S32 bannedUntil, S32 now);
    // Removes the first entry with the id.
    void removeBan(S32 uniqueId);
    // Drops expired entries on the way; whether one with the id remains.
    bool isBanned(S32 uniqueId, S32 now);
    // One line per entry: "BanList::addAbsolute(%d, \"%s\", %d);" and CR LF, the address
    // escaped so that the line stays one call.
    void exportTo(Stream& stream) const;

    const Vector<Entry>& entries() const { return mEntries; }
    void clear() { mEntries.clear(); }

private:
    Vector<Entry> mEntries;
};
