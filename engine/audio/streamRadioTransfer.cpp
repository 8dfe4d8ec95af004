// StreamRadioBackend's stream thread: every transfer on one libcurl multi handle, the
// SHOUTcast titles split off the body, MP3 decoding into the sample rings, the open states
// and the events told to the radio.
#include "audio/streamRadioState.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <curl/curl.h>
#include <mpg123.h>

#include <cstring>

namespace {

typedef StreamRadioBackend::State BackendState;

constexpr U32 PollMs = 10;
constexpr U32 FeedBytes = 16384;
// Audio bytes the decoder may take without finding an MP3 frame before the stream is taken
// for another format (an ID3 tag with a picture can come first).
constexpr U64 MaxBytesBeforeFormat = 256 * 1024;
// The one type the decoder plays; a response without a type is tried.
const char* const Mp3ContentType = "audio/mpeg";
constexpr long ConnectTimeoutSeconds = 30;
const char* const AllowedProtocols = "http,https";
// A PEM bundle of the authorities TLS peers must chain to; empty uses the system's.
const char* const AuthorityFileSetting = "Pref::Net::CertificateAuthorityFile";

bool startsWithNoCase(const char* text, size_t size, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return size >= length && stringCompareNoCaseN(text, prefix, U32(length)) == 0;
}

// Status lines ("HTTP/1.1 200 OK", "ICY 200 OK") and "icy-metaint:" of each response;
// a failing status ends the transfer.
size_t onHeaderLine(char* data, size_t size, size_t count, void* target) {
    RadioStream& stream = *static_cast<RadioStream*>(target);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    if (startsWithNoCase(line.c_str(), line.size(), "HTTP/") ||
        startsWithNoCase(line.c_str(), line.size(), "ICY ")) {
        const char* code = std::strchr(line.c_str(), ' ');
        stream.httpStatus = code ? stringToInt(code) : 0;
        stream.statusLine = line;
        stream.contentType.clear();
        stream.metaint = 0;
        return stream.httpStatus >= 400 ? 0 : length;
    }
    if (startsWithNoCase(line.c_str(), line.size(), "content-type:")) {
        const char* value = line.c_str() + std::strlen("content-type:");
        stream.contentType = value + std::strspn(value, " \t");
    }
    if (startsWithNoCase(line.c_str(), line.size(), "icy-metaint:")) {
        const S32 metaint = stringToInt(line.c_str() + std::strlen("icy-metaint:"));
        stream.metaint = metaint > 0 ? U32(metaint) : 0;
    }
    return length;
}

// Marks a stream that holds no MP3 audio; the warning saying why is logged by the loop.
void refuseFormat(RadioStream& stream, const std::string& reason) {
    stream.failed = true;
    if (stream.refusal.empty()) {
        stream.refusal = reason;
    }
}

// Audio waits in received up to the network buffer's size; beyond it the transfer pauses
// and libcurl hands the same bytes over again when it resumes. A body of another type than
// MP3 ends the transfer.
size_t onBody(char* data, size_t size, size_t count, void* target) {
    RadioStream& stream = *static_cast<RadioStream*>(target);
    const size_t length = size * count;
    if (!stream.bodyStarted && !stream.contentType.empty() &&
        !startsWithNoCase(stream.contentType.c_str(), stream.contentType.size(),
                          Mp3ContentType)) {
        refuseFormat(stream, "its type is " + stream.contentType);
    }
    if (stream.failed) {
        return 0;
    }
    if (stream.received.size() >= stream.networkBufferBytes) {
        stream.transferPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!stream.bodyStarted) {
        stream.bodyStarted = true;
        stream.icy = IcyStreamReader(stream.metaint);
    }
    const size_t before = stream.received.size();
    std::vector<std::string> blocks;
    stream.icy.read(reinterpret_cast<const U8*>(data), U32(length), stream.received, blocks);
    stream.receivedTotal += stream.received.size() - before;
    for (const std::string& block : blocks) {
        if (std::optional<std::string> title = icyStreamTitle(block)) {
            stream.titles.push_back(*title);
        }
    }
    return length;
}

bool setUpTransfer(BackendState& state, RadioStream& stream) {
    stream.handle = curl_easy_init();
    stream.decoder = mpg123_new(nullptr, nullptr);
    if (!stream.handle || !stream.decoder) {
        return false;
    }
    mpg123_param(stream.decoder, MPG123_FLAGS,
                 MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_param(stream.decoder, MPG123_FORCE_RATE, long(state.mixRateHz), 0.0);
    mpg123_format_none(stream.decoder);
    mpg123_format(stream.decoder, long(state.mixRateHz), MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(stream.decoder);

    CURL* handle = stream.handle;
    stream.requestHeaders = curl_slist_append(nullptr, "Icy-MetaData: 1");
    curl_easy_setopt(handle, CURLOPT_URL, stream.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, stream.requestHeaders);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    const char* authorities = Con::getVariableValue(AuthorityFileSetting);
    if (authorities[0] != '\0') {
        curl_easy_setopt(handle, CURLOPT_CAINFO, authorities);
    }
    // SHOUTcast servers answer "ICY 200 OK" in place of an HTTP status line.
    static curl_slist* const icyAlias = curl_slist_append(nullptr, "ICY");
    curl_easy_setopt(handle, CURLOPT_HTTP200ALIASES, icyAlias);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &stream);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &stream);
    curl_easy_setopt(handle, CURLOPT_PRIVATE, &stream);
    return curl_multi_add_handle(state.multi, handle) == CURLM_OK;
}

// New streams get their transfer; closed streams are freed.
void serviceStreams(BackendState& state) {
    std::vector<std::unique_ptr<RadioStream>> closed;
    std::vector<RadioStream*> fresh;
    {
        ScopedMutexLock lock(state.lock);
        closed.swap(state.closed);
        for (auto& entry : state.streams) {
            if (!entry.second->handle && !entry.second->failed) {
                fresh.push_back(entry.second.get());
            }
        }
    }
    for (std::unique_ptr<RadioStream>& stream : closed) {
        freeRadioStream(state, *stream);
    }
    for (RadioStream* stream : fresh) {
        if (!setUpTransfer(state, *stream)) {
            Con::logWarning("StreamRadioBackend: cannot start the transfer of %s",
                            stream->url.c_str());
            stream->failed = true;
            stream->transferDone = true;
        }
    }
}

void readCompletions(BackendState& state) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(state.multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        RadioStream* stream = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &stream);
        if (!stream) {
            continue;
        }
        stream->transferDone = true;
        if (message->data.result != CURLE_OK) {
            stream->failed = true;
        }
    }
}

// Lock held. Decodes into the ring while it has room for a frame's output; a body in which
// the decoder finds no MP3 frame fails.
void decode(RadioStream& stream) {
    if (!stream.decoder) {
        return;
    }
    F32 samples[4608 * 2];
    const U32 framesPerRead = U32(sizeof(samples) / (sizeof(F32) * 2));
    stream.decoderEmpty = false;
    while (stream.ring.space() >= framesPerRead) {
        size_t done = 0;
        const int result = mpg123_read(stream.decoder, samples, sizeof(samples), &done);
        stream.ring.write(samples, U32(done / (sizeof(F32) * 2)));
        if (result == MPG123_NEW_FORMAT) {
            stream.formatKnown = true;
        } else if (result == MPG123_NEED_MORE) {
            if (stream.received.empty()) {
                stream.decoderEmpty = true;
                return;
            }
            const size_t fed =
                stream.received.size() < FeedBytes ? stream.received.size() : FeedBytes;
            mpg123_feed(stream.decoder, stream.received.data(), fed);
            stream.received.erase(stream.received.begin(), stream.received.begin() + fed);
            stream.fedBytes += fed;
            if (!stream.formatKnown && stream.fedBytes > MaxBytesBeforeFormat) {
                refuseFormat(stream, "no MP3 frame in its first 256 KiB");
                return;
            }
        } else if (result != MPG123_OK) {
            stream.failed = true;
            return;
        }
    }
}

void collectID3(RadioStream& stream) {
    if (!stream.decoder || !(mpg123_meta_check(stream.decoder) & MPG123_NEW_ID3)) {
        return;
    }
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(stream.decoder, &v1, &v2) != MPG123_OK || !v2) {
        return;
    }
    const std::pair<const char*, mpg123_string*> fields[] = {{"artist", v2->artist},
                                                             {"title", v2->title},
                                                             {"album", v2->album},
                                                             {"comment", v2->comment}};
    for (const auto& field : fields) {
        if (field.second && field.second->fill > 1) {
            stream.pendingMetadata.push_back({field.first, field.second->p});
        }
    }
}

// Lock held.
void updateOpenState(BackendState& state, RadioStream& stream) {
    stream.serverStatus = stream.statusLine;
    if (stream.openState == RadioBackend::StreamReady) {
        return;
    }
    const U64 prebuffer =
        U64(state.buffering.networkBufferBytes) * state.buffering.prebufferPercent / 100;
    if (stream.failed || (stream.transferDone && !stream.formatKnown)) {
        stream.openState = RadioBackend::StreamFailed;
        if (!stream.refusal.empty()) {
            state.error = RadioBackend::UnknownFormat;
        }
    } else if (stream.httpStatus == 0) {
        stream.openState = RadioBackend::StreamConnecting;
    } else if (!stream.formatKnown) {
        stream.openState = RadioBackend::StreamOpening;
    } else if (stream.receivedTotal >= prebuffer || stream.transferDone ||
               stream.ring.space() == 0) {
        stream.openState = RadioBackend::StreamReady;
    } else {
        stream.openState = RadioBackend::StreamBuffering;
    }
}

// Lock held: a stream that was played to its last sample has ended.
void noteEnd(const BackendState& state, RadioStream& stream, std::vector<RadioEvent>& events) {
    const bool drained = (stream.transferDone || stream.failed) && stream.received.empty() &&
                         stream.decoderEmpty && stream.ring.available() == 0;
    if (stream.ended || !drained || stream.channel < 0 || state.channels[stream.channel].paused ||
        stream.openState != RadioBackend::StreamReady) {
        return;
    }
    stream.ended = true;
    if (stream.endCallback) {
        events.push_back({stream.id, nullptr, stream.endCallback, stream.endUserData, {}});
    }
}

// Decodes every stream, resumes paused transfers with room again, and gathers the events
// for the receivers set and the warnings of streams refused.
void advanceStreams(BackendState& state, std::vector<RadioEvent>& events,
                    std::vector<std::string>& warnings) {
    ScopedMutexLock lock(state.lock);
    for (auto& entry : state.streams) {
        RadioStream& stream = *entry.second;
        decode(stream);
        if (!stream.refusal.empty() && !stream.refusalTold) {
            stream.refusalTold = true;
            warnings.push_back(stream.url + " is not MP3 audio: " + stream.refusal);
        }
        collectID3(stream);
        for (const std::string& title : stream.titles) {
            stream.pendingMetadata.push_back({"title", title});
        }
        stream.titles.clear();
        updateOpenState(state, stream);
        if (stream.transferPaused && stream.received.size() < stream.networkBufferBytes) {
            stream.transferPaused = false;
            curl_easy_pause(stream.handle, CURLPAUSE_CONT);
        }
        if (stream.metadataCallback) {
            for (RadioMetadata& item : stream.pendingMetadata) {
                events.push_back(
                    {stream.id, stream.metadataCallback, nullptr, stream.metadataUserData, item});
            }
            stream.pendingMetadata.clear();
        }
        noteEnd(state, stream, events);
    }
}

void tell(const RadioEvent& event) {
    if (event.metadataCallback) {
        event.metadataCallback(event.userData, event.stream, event.metadata.name.c_str(),
                               event.metadata.value.c_str());
    } else {
        event.endCallback(event.userData, event.stream);
    }
}

} // namespace

void freeRadioStream(BackendState& state, RadioStream& stream) {
    if (stream.handle) {
        curl_multi_remove_handle(state.multi, stream.handle);
        curl_easy_cleanup(stream.handle);
        stream.handle = nullptr;
    }
    curl_slist_free_all(stream.requestHeaders);
    stream.requestHeaders = nullptr;
    if (stream.decoder) {
        mpg123_delete(stream.decoder);
        stream.decoder = nullptr;
    }
}

// Events are told with the lock released; the receiver checks that the stream is still its
// own.
S32 runRadioStreams(void* argument) {
    BackendState& state = *static_cast<BackendState*>(argument);
    while (!state.quitting) {
        serviceStreams(state);
        int running = 0;
        curl_multi_perform(state.multi, &running);
        readCompletions(state);
        std::vector<RadioEvent> events;
        std::vector<std::string> warnings;
        advanceStreams(state, events, warnings);
        for (const std::string& warning : warnings) {
            Con::logWarning("StreamRadioBackend: %s", warning.c_str());
        }
        for (const RadioEvent& event : events) {
            tell(event);
        }
        curl_multi_poll(state.multi, nullptr, 0, PollMs, nullptr);
    }
    return 0;
}
