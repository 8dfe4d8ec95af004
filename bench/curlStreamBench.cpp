// The download stream's throughput on loopback: an 8 MB reply read in 4,096-byte reads
// while it arrives, the HTTP worker appending and the main loop flushing between reads.
#include "core/curlStream.h"
#include "core/stringTable.h"
#include "game/net/curlManager.h"
#include "support/testHttpServer.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

constexpr size_t ReplyBytes = 8u << 20;
constexpr U32 ReadBytes = 4096;

// Reads the whole reply; false when the stream failed.
bool readWhole(CURLStream& stream, std::vector<U8>& chunk) {
    size_t read = 0;
    while (read < ReplyBytes) {
        CURLManager::flushAll();
        const IoStatus status = stream.streamStatus();
        if (status == IoStatus::IoError) {
            return false;
        }
        const U32 buffered = status == IoStatus::Ok ? stream.size() : 0;
        if (buffered < ReadBytes && ReplyBytes - read > buffered) {
            continue;
        }
        const U32 count = U32(std::min<size_t>(ReadBytes, ReplyBytes - read));
        if (stream.readBytes(count, chunk.data())) {
            read += count;
        }
    }
    return true;
}

void BM_CURLStreamLoopback(benchmark::State& state) {
    StringTable::createGlobal();
    std::signal(SIGPIPE, SIG_IGN);
    CURLManager::init();
    const std::string body(ReplyBytes, 'v');
    TestHttpServer server([&](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = body;
        return response;
    });
    std::vector<U8> chunk(ReadBytes);
    for (auto _ : state) {
        CURLStream stream;
        if (!stream.open(server.url("/video.ogv").c_str()) || !readWhole(stream, chunk)) {
            state.SkipWithError("the stream failed");
            break;
        }
        stream.close();
    }
    server.stop();
    CURLManager::shutdown();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ReplyBytes));
}
BENCHMARK(BM_CURLStreamLoopback)->Unit(benchmark::kMillisecond);

} // namespace
