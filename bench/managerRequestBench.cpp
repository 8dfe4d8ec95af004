// Reading a manager reply: 2,000 "key=value" lines delivered in 16 KB pieces, split into
// lines, decoded and stored, as one frame's flush hands them over.
#include "core/stringTable.h"
#include "game/net/managerRequest.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int ReplyLines = 2000;
constexpr size_t PieceBytes = 16384;

std::string makeReply() {
    std::string reply = "status=success\r\nstatusMsg=Welcome back\r\n";
    for (int i = 0; i < ReplyLines; ++i) {
        reply += "item" + std::to_string(i) + "=sku " + std::to_string(i * 7) + " cafe\n";
    }
    return reply;
}

void BM_ManagerReplyLines(benchmark::State& state) {
    StringTable::createGlobal();
    const std::string reply = makeReply();
    for (auto _ : state) {
        ManagerRequest request;
        for (size_t at = 0; at < reply.size(); at += PieceBytes) {
            const size_t piece = std::min(PieceBytes, reply.size() - at);
            request.receiveBody(reply.data() + at, U32(piece));
        }
        benchmark::DoNotOptimize(request.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}
BENCHMARK(BM_ManagerReplyLines)->Unit(benchmark::kMillisecond);

} // namespace
