// Formatting the verbose trace entries.
#include "game/net/curlTrace.h"

namespace {

constexpr U32 RowChars = 64;

// Labels of the kinds 1 to 6.
const char* const TraceLabels[] = {
    "<= Recv header", "=> Send header",   "<= Recv data",
    "=> Send data",   "<= Recv SSL data", "<= Send SSL data",
};
constexpr U32 LabelCount = U32(sizeof(TraceLabels) / sizeof(TraceLabels[0]));

bool isLineEnd(const char* data, U32 size, U32 at) {
    return at + 1 < size && data[at] == '\r' && data[at + 1] == '\n';
}

char shown(char c) {
    const U8 byte = U8(c);
    return byte >= 32 && byte <= 127 ? c : '.';
}

void appendRows(std::string& out, const char* data, U32 size) {
    U32 at = 0;
    while (at < size) {
        for (U32 written = 0; written < RowChars && at < size;) {
            if (isLineEnd(data, size, at)) {
                at += 2;
                break;
            }
            out += shown(data[at++]);
            ++written;
            if (isLineEnd(data, size, at)) {
                at += 2;
                break;
            }
        }
        out += '\n';
    }
}

} // namespace

bool appendTraceEntry(std::string& out, U32 kind, const char* data, U32 size) {
    if (kind == 0) {
        out += "== Info: ";
        out.append(data, size);
        out += '\n';
        return true;
    }
    if (kind > LabelCount) {
        return false;
    }
    out += TraceLabels[kind - 1];
    out += ", " + std::to_string(size) + " bytes\n";
    out.reserve(out.size() + size + size / RowChars + 1);
    appendRows(out, data, size);
    return true;
}
