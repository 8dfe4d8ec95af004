// Constraint definition grammar: parts split at "." outside parentheses (at most eight),
// "#center" and "#history(time/rate)" parts, the rest names whose first one picks the kind.
#include "spk/spkConstraintSpec.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr U32 MaxParts = 8;

// Walks the text once, tracking parenthesis depth, so the dot in a lag does not split it:
// "caster.#history(0.5/20)" gives "caster" and "#history(0.5/20)". Two dots in a row give an empty
// part, which parse keeps as an empty name.
std::vector<std::string> splitParts(const char* text) {
    std::vector<std::string> parts;
    std::string current;
    S32 depth = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '(') {
            ++depth;
        } else if (*c == ')' && depth > 0) {
            // Only reached with a positive depth, so a stray ")" cannot push it below zero and
            // stop later dots from splitting.
            --depth;
        }
        // After seven finished parts dots are kept as text, so the eighth part takes all that
        // remains.
        if (*c == '.' && depth == 0 && parts.size() + 1 < MaxParts) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += *c;
    }
    // A trailing "." ends the text without making an empty part.
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

} // namespace

void spkConstraintSpec::parse(const char* text, bool onServer, bool onClient) {
    runsOnServer = onServer;
    runsOnClient = onClient;
    // The names, lag, rate and box-centre flag are not reset here; a spec parsed twice keeps
    // earlier values the new text does not replace.
    kind = Undefined;
    if (!text || !text[0]) {
        return;
    }
    static const char HistoryPrefix[] = "#history(";
    std::vector<StringTableEntry> names;
    for (const std::string& part : splitParts(text)) {
        if (part == "#center") {
            useBoxCenter = true;
        } else if (part.compare(0, sizeof(HistoryPrefix) - 1, HistoryPrefix) == 0) {
            std::string arguments = part.substr(sizeof(HistoryPrefix) - 1);
            // Without a ")" the find gives npos and the whole rest is kept.
            arguments = arguments.substr(0, arguments.find(')'));
            for (char& c : arguments) {
                if (c == '/') {
                    c = ' ';
                }
            }
            F32 time = 0.0f;
            S32 rate = 0;
            // "0.5/20" arrives as "0.5 20" and reads two values; "0.5" alone reads one and leaves
            // the sample rate as it was.
            const S32 read = sscanf(arguments.c_str(), "%g %d", &time, &rate);
            if (read >= 1) {
                historyTime = time;
            }
            if (read >= 2) {
                sampleRate = U8(rate);
            }
        } else {
            names.push_back(internString(part.c_str(), false));
        }
    }
    if (names.empty()) {
        return;
    }
    const StringTableEntry scene = internString("#scene", false);
    const StringTableEntry effect = internString("#effect", false);
    const StringTableEntry ghost = internString("#ghost", false);
    const StringTableEntry first = names[0];
    if (names.size() == 1) {
        // "#scene" or "#effect" alone names no source, so the kind stays undefined.
        if (first != scene && first != effect) {
            kind = Object;
            name = first;
        }
        return;
    }
    if (first == scene || first == effect || first == ghost) {
        if (first == ghost && onServer) {
            return;
        }
        kind = first == scene ? Scene : first == effect ? Effect : Ghost;
        name = names[1];
        if (names.size() > 2) {
            nodeName = names[2];
        }
        return;
    }
    // A predefined source takes one node at most; three or more plain names leave the kind
    // undefined.
    if (names.size() == 2) {
        kind = Object;
        name = first;
        nodeName = names[1];
    }
}
