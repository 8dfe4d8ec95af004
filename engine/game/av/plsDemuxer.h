// PLSDemuxer: reads an internet-radio playlist (a PLS file; M3UDemuxer reads M3U lists)
// and probes its entries front first, one after another, until one answers as an MP3
// radio stream; then script hears "onDone" with the stream's address and reads the
// station's name and home page, or "onError" and reads the error text.
//
// The playlist and each probe are fetched by URLParser jobs on the HTTP worker; parsing,
// probing and the script callbacks run on the main thread during the frame's delivery.
// A probe that succeeds is still running when it reports, so its entry is deleted later,
// by a PLSEntryDeleteEvent.
#pragma once

#include "console/simEvent.h"
#include "console/simObject.h"
#include "game/av/playlistReader.h"
#include "game/net/urlParser.h"

#include <deque>

class PLSURLDecoder;

// One playlist entry and, once it is probed, its probe.
struct PLSEntry {
    explicit PLSEntry(const PlaylistItem& item);
    // Deletes the probe.
    ~PLSEntry();
    PLSEntry(const PLSEntry&) = delete;
    PLSEntry& operator=(const PLSEntry&) = delete;

    std::string address;
    PLSText title;
    S32 length = -1;                // -1 when absent
    PLSURLDecoder* probe = nullptr; // made on first use, registered
};

class PLSDemuxer : public SimObject, public URLParser {
public:
    DECLARE_CONOBJECT(PLSDemuxer, SimObject);

    static constexpr U32 ErrorTextChars = 256;

    PLSDemuxer() = default;
    // Deletes the entries and their probes.
    ~PLSDemuxer() override;

    // Forgets an earlier playlist, then fetches this one, following redirects.
    bool start() override;
    bool parse() override;
    // A fetch that failed before its reply was read reports "onError".
    bool onErrorDone() override;

    // The title of the entry being probed when it has one, else the station's name.
    const char* getTitle() const;
    const char* getStationName() const;
    // "" when none.
    const char* getHomeURL() const;
    const char* getErrorBuffer() const { return mErrorText; }
    S32 getNumberOfEntries() const { return mNumberOfEntries; }
    S32 getVersion() const { return mVersion; }
    U32 getEntryCount() const { return U32(mEntries.size()); }
    const PLSEntry* getEntry(U32 index) const;
    const PLSIcyData& getStationData() const { return mStation; }

    // ---- Reports of the probes ----
    // The probe answered as a station: when it is the front entry's, its data becomes the
    // station's and "onDone" gets its address. False when it was not.
    bool probeSucceeded(PLSURLDecoder* probe);
    // Sets the error text and raises "onError".
    void reportError(const char* errorText);
    // PLSEntryDeleteEvent's work.
    void deleteFrontEntry();

protected:
    // The entries, version and count of a playlist read; a playlist that is a stream
    // itself has the playlist's own address as its one entry.
    void takePlaylist(const Playlist& playlist);
    // Probes the entries front first until one probe starts; entries whose probe does not
    // start are deleted. False when none started.
    bool startProbing();

private:
    void clearEntries();
    void queueFrontEntryDeletion();

    StringTableEntry mCurrentTitle = gInternedEmpty;
    std::deque<PLSEntry*> mEntries;
    S32 mNumberOfEntries = -1;
    S32 mVersion = -1;
    PLSIcyData mStation;
    char mErrorText[ErrorTextChars] = "";
};

// Removes and deletes the front entry of the demuxer it is queued on.
class PLSEntryDeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override;
};
