// PLSDemuxer and M3UDemuxer against playlists served on 127.0.0.1: the entries read, the
// playlist that is a stream itself, relative M3U names, and the errors script is told.
// Entries point at pages of the same server that answer as no stream, so they stay for the
// test to read after the probe's "onError".
#include "game/av/m3uDemuxer.h"
#include "playlistTestSupport.h"

#include <cstring>

namespace {

// What a playlist should yield for one entry: an empty title means that none was given, and a
// length of -1 that no length was.
struct ExpectedEntry {
    std::string address; // "$S" stands for the server
    PLSText title;
    S32 length;
};

void expectEntries(const PLSDemuxer& demuxer, const std::vector<ExpectedEntry>& expected,
                   const PlaylistServer& server) {
    // A wrong count leaves this helper before the loop, so getEntry is not asked for entries that
    // do not exist. The calling test itself runs on.
    ASSERT_EQ(demuxer.getEntryCount(), expected.size());
    for (U32 i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const PLSEntry* entry = demuxer.getEntry(i);
        EXPECT_EQ(entry->address, server.expand(expected[i].address));
        // Titles are expanded too, because an M3U entry without a title carries its address there:
        // "$S/x.mp3" has to become the server's real address before the comparison. An empty title
        // stays empty.
        PLSText title = expected[i].title;
        if (title) {
            title = server.expand(*title);
        }
        EXPECT_EQ(entry->title, title);
        EXPECT_EQ(entry->length, expected[i].length);
    }
}

class PLSDemuxerTest : public PlaylistTest {};

} // namespace

// Each playlist goes through a whole fetch and probe, and the entries are compared after the
// report. NumberOfEntries and Version are what the file states, not a count of what was read: they
// stay -1 when their keys are absent, even where two entries were found.
TEST_F(PLSDemuxerTest, PLSFilesGiveTheirEntries) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ExpectedEntry> entries;
        S32 numberOfEntries;
        S32 version;
    };
    const std::string longTitle(1500, 't');
    // In the third case Title2 and Length2 have no File2, so the second entry takes over the
    // address of the first. In the last one the line keeps PlaylistLineChars - 1 characters, key
    // included; "Title1=" uses 7 of them, which leaves PlaylistLineChars - 8 for the title.
    const Case cases[] = {
        {"two items",
         "[playlist]\nFile1=$S/a\nTitle1=First\nLength1=120\nFile2=$S/b\n"
         "NumberOfEntries=2\nVersion=2\n",
         {{"$S/a", "First", 120}, {"$S/b", std::nullopt, -1}},
         2,
         2},
        {"keys in any case, CR line ends",
         "[PLAYLIST]\rNUMBEROFENTRIES=1\rfile1=$S/a\rtitle1=One\r\r",
         {{"$S/a", "One", -1}},
         1,
         -1},
        {"an item without a file key reuses the address",
         "File1=$S/a\r\nTitle1=One\r\nTitle2=Two\r\nLength2=7\r\n",
         {{"$S/a", "One", -1}, {"$S/a", "Two", 7}},
         -1,
         -1},
        {"reference keys, bad lines and unknown keys",
         "[Reference]\nnot a line\nRef1=$S/r\nNoNumber=x\nColour1=red\n",
         {{"$S/r", std::nullopt, -1}},
         -1,
         -1},
        {"a long line is cut",
         "File1=$S/a\nTitle1=" + longTitle + "\n",
         {{"$S/a", longTitle.substr(0, PlaylistLineChars - 1 - std::strlen("Title1=")), -1}},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        server.serveText("/radio.pls", c.text, "audio/x-scpls");
        PLSDemuxer* demuxer = makeDemuxer<PLSDemuxer>("PlsReader", server.url("/radio.pls"));
        const PlaylistCall report = runToReport(demuxer);
        EXPECT_EQ(report.callback, "onError");
        EXPECT_STREQ(demuxer->getErrorBuffer(), "Not a SHOUTcast stream.");
        expectEntries(*demuxer, c.entries, server);
        EXPECT_EQ(demuxer->getNumberOfEntries(), c.numberOfEntries);
        EXPECT_EQ(demuxer->getVersion(), c.version);
        // The next case registers the same name, and reports are matched by name, so this demuxer
        // goes before the loop continues.
        demuxer->deleteSelf();
    }
}

// However many addresses an M3U list holds, one entry is expected from it, unlike a PLS file with
// its numbered items.
TEST_F(PLSDemuxerTest, M3UListsGiveTheirEntry) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ExpectedEntry> entries;
    };
    // The list is served at /lists/radio.m3u, so "stream.mp3" becomes /lists/stream.mp3. In the
    // third case "#EXTINF:20" brings a length but no title: the length changes from 10 to 20 while
    // "One" stays, and the second address replaces the first.
    const Case cases[] = {
        {"a relative name joins the list's folder",
         "#EXTM3U\n#EXTINF:123,My Station\nstream.mp3\n",
         {{"$S/lists/stream.mp3", "My Station", 123}}},
        {"without a title the address is the title",
         "# a comment\n$S/x.mp3\n",
         {{"$S/x.mp3", "$S/x.mp3", -1}}},
        {"the last address wins, with the last title read",
         "#EXTINF:10,One\n$S/one\n#EXTINF:20\n$S/two\n",
         {{"$S/two", "One", 20}}},
        {"an https address stays absolute",
         "#EXTINF:5,Secure\nhttps://127.0.0.1:1/secure.mp3\n",
         {{"https://127.0.0.1:1/secure.mp3", "Secure", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        server.serveText("/lists/radio.m3u", c.text, "audio/x-mpegurl");
        PLSDemuxer* demuxer = makeDemuxer<M3UDemuxer>("M3uReader", server.url("/lists/radio.m3u"));
        const PlaylistCall report = runToReport(demuxer);
        // The addresses lead to the HTML page or to a port of the local machine, so the probe's
        // refusal is the expected end; the entries are what is under test.
        EXPECT_EQ(report.callback, "onError");
        expectEntries(*demuxer, c.entries, server);
        demuxer->deleteSelf();
    }
}

// An address that answers with the stream itself is its own only entry, which its probe
// passes.
TEST_F(PLSDemuxerTest, APlaylistAddressThatIsAStreamIsItsOwnEntry) {
    TestHttpServer::Response icy;
    // The head is given raw because "ICY 200 OK" is not an HTTP status line and could not be built
    // from a status and headers.
    icy.rawHead = "ICY 200 OK\r\nicy-name:Direct\r\ncontent-type:audio/mpeg\r\n\r\n";
    // The body is 64 zero bytes, with no playlist line in it, so the entry can come from nothing
    // but the address that was fetched.
    icy.body = std::string(64, '\0');
    TestHttpServer::Response mpeg;
    mpeg.headers = {{"Content-Type", "audio/mpeg"}};
    mpeg.body = std::string(64, '\0');
    struct Case {
        const char* name;
        bool m3u;
        TestHttpServer::Response reply;
    };
    const Case cases[] = {
        {"PLS answered ICY 200 OK", false, icy},
        {"M3U answered ICY 200 OK", true, icy},
        {"M3U of type audio/mpeg", true, mpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        server.serve("/listen", c.reply);
        const std::string address = server.url("/listen");
        PLSDemuxer* demuxer = c.m3u ? makeDemuxer<M3UDemuxer>("SelfList", address)
                                    : makeDemuxer<PLSDemuxer>("SelfList", address);
        const PlaylistCall report = runToReport(demuxer);
        EXPECT_EQ(report.callback, "onDone");
        EXPECT_EQ(report.argument, address);
        EXPECT_EQ(demuxer->getStationData().entryAddress, address);
        // No playlist text was there to name the stream, so the address serves as title as well.
        EXPECT_EQ(demuxer->getStationData().entryTitle, PLSText(address));
        demuxer->deleteSelf();
    }
}

TEST_F(PLSDemuxerTest, PlaylistsWithoutEntriesAndFailedFetchesReportErrors) {
    struct Case {
        const char* name;
        bool m3u;
        int status;
        const char* body;
    };
    // The two 404 replies carry bodies that would give an entry if they were read, so the empty
    // result shows that the status alone rules them out. The other three arrive with 200 and fail
    // for want of an address.
    const Case cases[] = {
        {"PLS without a file key", false, 200, "[playlist]\nTitle1=Nothing\n"},
        {"empty PLS", false, 200, ""},
        {"M3U without an address", true, 200, "#EXTM3U\n#EXTINF:1,x\n"},
        {"PLS not found", false, 404, "[playlist]\nFile1=$S/a\n"},
        {"M3U not found", true, 404, "$S/a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        TestHttpServer::Response response;
        response.status = c.status;
        response.reason = c.status == 200 ? "OK" : "Not Found";
        response.body = c.body;
        server.serve("/list", response);
        PLSDemuxer* demuxer = c.m3u ? makeDemuxer<M3UDemuxer>("EmptyList", server.url("/list"))
                                    : makeDemuxer<PLSDemuxer>("EmptyList", server.url("/list"));
        const PlaylistCall report = runToReport(demuxer);
        EXPECT_EQ(report.callback, "onError");
        // Both classes report this same text, the M3U reader included, and for a failed fetch as
        // well as for a list without entries.
        EXPECT_STREQ(demuxer->getErrorBuffer(), "Invalid Shoutcast PLS file.");
        EXPECT_EQ(demuxer->getEntryCount(), 0u);
        demuxer->deleteSelf();
    }
}
