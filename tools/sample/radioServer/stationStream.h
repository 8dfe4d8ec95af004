// One listener of the sample's radio station: its HTTP request, and the MP3 stream sent the
// way an internet-radio station sends it (an endless body, the first seconds at once and
// then at the music's own pace, the song's title interleaved when the listener asks for it).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct StationSettings {
    std::string audio;           // the MP3 file, played in a loop
    uint32_t bytesPerSecond = 0; // its bit rate
    uint32_t burstSeconds = 2;   // sent at once, so that a player's buffer fills quickly
    uint32_t metaint = 16000;    // audio bytes between two title blocks
    std::string mount = "/sample";
    std::string name = "Sample Radio";
    std::string title;
};

// Reads the request on the connected socket and answers it: the stream for GET of the mount
// (or of "/"), 404 for another path, 405 for another method, 400 for what is no request.
// Streams until the listener leaves or stop is set; closes the socket.
void serveListener(int socket, const StationSettings& settings, const std::atomic<bool>& stop);

// The title block that follows every metaint audio bytes: its length in 16-byte units, then
// "StreamTitle='...';" padded with NULs; one zero byte when there is no title to send.
std::string titleBlock(const std::string& title);
