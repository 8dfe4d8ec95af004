// A listener's request, the stream's head and its paced body with the title blocks.
#include "stationStream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Answers one connection from start to finish: the request head is read and parsed, then either an
// error or the stream's head and body is sent. The listener's wish for titles is found in the
// request and must reach both the stream head, which announces the block spacing, and the body,
// which inserts the blocks. The body alternates between waiting for its byte allowance and sending
// one piece, until stop is set or a send fails.
constexpr size_t MaxRequestBytes = 8192;
constexpr int RequestTimeoutMs = 5000;
constexpr int SendTimeoutMs = 10000;
constexpr size_t PieceBytes = 4096;

struct Request {
    std::string method;
    std::string path;
    bool wantsTitles = false;
};

// The lambda takes unsigned char because tolower is undefined for negative values other than EOF.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The head up to its blank line; false when the listener sends no whole head in time.
bool readHead(int socket, std::string& head) {
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd waiting{socket, POLLIN, 0};
        // The size is tested before each read, so a head of 8192 bytes may still grow by one
        // buffer, to 9216.
        if (head.size() > MaxRequestBytes || poll(&waiting, 1, RequestTimeoutMs) <= 0) {
            return false;
        }
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return false;
        }
        head.append(buffer, size_t(got));
    }
    return true;
}

// Needs a head that readHead accepted: its blank line guarantees that lineEnd is found. For "GET
// /sample HTTP/1.1" the spaces are at 3 and 11, which gives the method "GET" and the 7 characters
// "/sample".
bool parseRequest(const std::string& head, Request& request) {
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.compare(second + 1, 5, "HTTP/") != 0) {
        return false;
    }
    request.method = line.substr(0, first);
    request.path = line.substr(first + 1, second - first - 1);
    // Starts at the request line's own line break, so that the first header field also has the
    // "\r\n" that the search expects before a name.
    const std::string fields = lowered(head.substr(lineEnd));
    const std::string field = "\r\nicy-metadata:";
    const size_t titles = fields.find(field);
    if (titles != std::string::npos) {
        const size_t value = fields.find_first_not_of(' ', titles + field.size());
        request.wantsTitles = value != std::string::npos && fields[value] == '1';
    }
    return true;
}

bool sendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        pollfd waiting{socket, POLLOUT, 0};
        if (poll(&waiting, 1, SendTimeoutMs) <= 0) {
            return false;
        }
        // send may take fewer bytes than offered, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a closed connection into an error return instead of SIGPIPE.
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

bool sendText(int socket, const std::string& text) {
    return sendAll(socket, text.data(), text.size());
}

// icy-br is in kilobits: 16000 bytes a second gives 128. icy-metaint goes out only with titles,
// since a player that reads it takes a block out of the audio at that spacing.
std::string streamHead(const StationSettings& settings, bool titles) {
    std::string head = "HTTP/1.0 200 OK\r\n"
                       "Content-Type: audio/mpeg\r\n"
                       "icy-name: " +
                       settings.name +
                       "\r\n"
                       "icy-genre: Generated\r\n"
                       "icy-pub: 0\r\n"
                       "icy-br: " +
                       std::to_string(settings.bytesPerSecond * 8 / 1000) + "\r\n";
    if (titles) {
        head += "icy-metaint: " + std::to_string(settings.metaint) + "\r\n";
    }
    return head + "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
}

// Sends the audio in a loop, never ahead of the burst plus the time passed at the bit rate.
class StreamBody {
public:
    StreamBody(int socket, const StationSettings& settings, bool titles)
        : mSocket(socket), mSettings(settings), mTitles(titles), mMetaLeft(settings.metaint),
          mStart(std::chrono::steady_clock::now()) {}

    void run(const std::atomic<bool>& stop) {
        while (!stop && waitForAllowance(stop) && sendPiece()) {
        }
    }

private:
    // The allowance counts from the start, so time lost in a slow send is caught up. At 16000
    // bytes a second it opens at 32000 bytes; in whole pieces of 4096 the eighth still goes out at
    // 28672 and brings the total to 32768, less than one piece over.
    bool waitForAllowance(const std::atomic<bool>& stop) {
        while (!stop) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
            const double allowed =
                (double(mSettings.burstSeconds) + elapsed) * double(mSettings.bytesPerSecond);
            if (double(mSent) < allowed) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Up to a piece of audio, at most to the next title block, then the block when due.
    bool sendPiece() {
        // Needs audio that isn't empty. With a metaint of 16000 the pieces are 4096, 4096, 4096
        // and 3712, unless the file ends in between.
        size_t size = std::min(PieceBytes, mSettings.audio.size() - mPosition);
        if (mTitles) {
            size = std::min(size, size_t(mMetaLeft));
        }
        if (!sendAll(mSocket, mSettings.audio.data() + mPosition, size)) {
            return false;
        }
        mSent += size;
        mPosition += size;
        if (mPosition == mSettings.audio.size()) {
            mPosition = 0;
            mSongStarted = true; // the station announces the song again
        }
        if (!mTitles) {
            return true;
        }
        // The countdown runs on when the file starts over, because the player counts bytes across
        // that point.
        mMetaLeft -= uint32_t(size);
        if (mMetaLeft > 0) {
            return true;
        }
        mMetaLeft = mSettings.metaint;
        // The title goes out in the first block and in the next one after each restart of the
        // file; the blocks between are a single zero byte.
        const std::string block = titleBlock(mSongStarted ? mSettings.title : std::string());
        mSongStarted = false;
        return sendText(mSocket, block);
    }

    int mSocket;
    const StationSettings& mSettings;
    bool mTitles;
    uint32_t mMetaLeft;
    size_t mPosition = 0;
    // Counts audio only; title blocks don't use up the allowance.
    uint64_t mSent = 0;
    bool mSongStarted = true;
    std::chrono::steady_clock::time_point mStart;
};

} // namespace

// The 30-character default title makes 45 bytes of text, padded to 48, after a length byte of 3.
// The cut at 4000 keeps the length in one byte: 4015 bytes of text pad to 4016, which is 251
// units.
std::string titleBlock(const std::string& title) {
    if (title.empty()) {
        return std::string(1, '\0');
    }
    std::string text = "StreamTitle='" + title.substr(0, 4000) + "';";
    text.resize((text.size() + 15) / 16 * 16, '\0');
    return std::string(1, char(text.size() / 16)) + text;
}

void serveListener(int socket, const StationSettings& settings, const std::atomic<bool>& stop) {
    std::string head;
    Request request;
    if (!readHead(socket, head)) {
        close(socket);
        return;
    }
    if (!parseRequest(head, request)) {
        sendText(socket, "HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    } else if (request.method != "GET") {
        sendText(socket, "HTTP/1.0 405 Method Not Allowed\r\nAllow: GET\r\n"
                         "Content-Length: 0\r\n\r\n");
    } else if (request.path != settings.mount && request.path != "/") {
        sendText(socket, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    } else if (sendText(socket, streamHead(settings, request.wantsTitles))) {
        // Constructed after the head is sent, so the pacing clock starts with the body.
        StreamBody(socket, settings, request.wantsTitles).run(stop);
    }
    close(socket);
}
