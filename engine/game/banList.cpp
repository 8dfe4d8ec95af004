// BanList: the table's rules and the "BanList::" script functions over the process-wide one.
#include "game/banList.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/scriptEscapes.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <cstring>

namespace {

// Keeps bans keyed by player id and opens them to scripts. The script functions turn their string
// arguments into numbers, supply the current time where an expiry matters, and call the one shared
// table. Expiries are absolute seconds, with 0 for never, and lapsed entries are dropped during
// lookups, not by a timer. Only the id decides a match; the address is just stored and exported.
bool isIpAddress(const char* address) {
    return stringCompareNoCaseN(address, "ip:", 3) == 0;
}

// "ip:host:port" becomes "ip:host:*".
void wildcardPort(char* address) {
    // Starting past "ip:" finds the colon before the port; an address without one stays whole. The
    // star and terminator need two places after the colon, so index 125 is the last that passes:
    // 125 + 2 = 127.
    char* colon = std::strchr(address + 3, ':');
    if (colon && U32(colon - address) + 2 < BanList::AddressSize) {
        colon[1] = '*';
        colon[2] = '\0';
    }
}

S32 now() {
    return S32(currentTimeSeconds());
}

} // namespace

BanList& BanList::instance() {
    static BanList table;
    return table;
}

void BanList::addAbsolute(S32 uniqueId, const char* address, S32 bannedUntil, S32 now) {
    // Zero is exempt because it would otherwise count as long past. Returning before the search
    // means a stale expiry cannot alter the ban of a known id.
    if (bannedUntil != 0 && bannedUntil < now) {
        return;
    }
    for (Entry& entry : mEntries) {
        if (entry.uniqueId == uniqueId) {
            entry.bannedUntil = bannedUntil;
            return;
        }
    }
    Entry entry;
    entry.uniqueId = uniqueId;
    entry.bannedUntil = bannedUntil;
    stringCopyN(entry.transportAddress, address ? address : "", AddressSize - 1);
    entry.transportAddress[AddressSize - 1] = '\0';
    if (isIpAddress(entry.transportAddress)) {
        wildcardPort(entry.transportAddress);
    }
    mEntries.pushBack(entry);
}

void BanList::removeBan(S32 uniqueId) {
    for (U32 i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].uniqueId == uniqueId) {
            mEntries.eraseAt(i);
            return;
        }
    }
}

bool BanList::isBanned(S32 uniqueId, S32 now) {
    // Erasing leaves the index alone, because another entry moves into the freed place. Expiry is
    // tested before the id, so a player's own lapsed ban is dropped, not reported. An expiry equal
    // to now still bans.
    for (U32 i = 0; i < mEntries.size();) {
        const Entry& entry = mEntries[i];
        if (entry.bannedUntil != 0 && entry.bannedUntil < now) {
            mEntries.eraseAt(i);
            continue;
        }
        if (entry.uniqueId == uniqueId) {
            return true;
        }
        ++i;
    }
    return false;
}

void BanList::exportTo(Stream& stream) const {
    for (const Entry& entry : mEntries) {
        char escaped[AddressSize * 4];
        expandEscape(escaped, entry.transportAddress, sizeof(escaped));
        // The 64 extra places cover 29 characters of fixed text, two numbers of up to 11
        // characters and the terminator, 52 in all.
        char line[AddressSize * 4 + 64];
        formatBuffer(line, sizeof(line), "BanList::addAbsolute(%d, \"%s\", %d);", entry.uniqueId,
                     escaped, entry.bannedUntil);
        stream.writeLine(line);
    }
}

// ---- Script functions of the "BanList" namespace ------------------------------------------

namespace {

void addAbsoluteFunction(SimObject*, S32, const char** argv) {
    BanList::instance().addAbsolute(stringToInt(argv[1]), argv[2], stringToInt(argv[3]), now());
}

void addFunction(SimObject*, S32, const char** argv) {
    // Seconds count from now, and -1 means permanent: at time 1000, 600 gives 1600. A value of 0
    // is not permanent here; that ban lapses once the current second has passed.
    const S32 seconds = stringToInt(argv[3]);
    BanList::instance().addAbsolute(stringToInt(argv[1]), argv[2],
                                    seconds == -1 ? 0 : now() + seconds, now());
}

void removeBanFunction(SimObject*, S32, const char** argv) {
    BanList::instance().removeBan(stringToInt(argv[1]));
}

bool isBannedFunction(SimObject*, S32, const char** argv) {
    return BanList::instance().isBanned(stringToInt(argv[1]), now());
}

void exportFunction(SimObject*, S32, const char** argv) {
    char path[1024];
    if (!Con::resolveScriptPath(path, sizeof(path), argv[1]) || !ResManager::get()) {
        return;
    }
    FileStream stream;
    if (ResManager::get()->createFileForWrite(stream, path, File::Write)) {
        BanList::instance().exportTo(stream);
        stream.close();
    }
}

ConsoleFunctionRecord gAddAbsolute("BanList", "addAbsolute", addAbsoluteFunction,
                                   "BanList::addAbsolute(uniqueId, address, bannedUntil)", 4, 4);
ConsoleFunctionRecord gAdd("BanList", "add", addFunction,
                           "BanList::add(uniqueId, address, seconds)", 4, 4);
ConsoleFunctionRecord gRemoveBan("BanList", "removeBan", removeBanFunction,
                                 "BanList::removeBan(uniqueId, address)", 3, 3);
ConsoleFunctionRecord gIsBanned("BanList", "isBanned", isBannedFunction,
                                "BanList::isBanned(uniqueId, address)", 3, 3);
ConsoleFunctionRecord gExport("BanList", "export", exportFunction, "BanList::export(file)", 2,
                              2);

} // namespace
