// Fuzz target: a text-edit history file read by GuiTextEditCtrl::loadHistory into a ring of
// eight entries. Every entry must be a non-empty line of at most 1,024 characters without a
// line end, no two neighbours equal; written back with dumpHistory and read into a fresh
// control, the same entries must come back. Seeds: files the control itself writes, and
// hand-made ones with every line-end form and overlong lines.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/vector.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "gui/guiTextEditCtrl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

GuiTextEditCtrl* makeEdit(const char* name) {
    Con::evaluateScript((std::string("new GuiTextEditCtrl(") + name + ") { historySize = 8; };")
                            .c_str(),
                        false, nullptr);
    return dynamic_cast<GuiTextEditCtrl*>(Sim::lookupObject(name));
}

void checkEntries(const Vector<std::string>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (entry.empty() || entry.size() > GuiTextEditCtrl::MaxTextLength ||
            entry.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
            (i > 0 && entries[i - 1] == entry)) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("prefs/history.txt", data, size);
    GuiTextEditCtrl* first = makeEdit("FuzzHistoryA");
    GuiTextEditCtrl* second = makeEdit("FuzzHistoryB");
    if (!first || !second) {
        __builtin_trap();
    }
    first->loadHistory("prefs/history.txt");
    const Vector<std::string> entries = first->historyEntries();
    checkEntries(entries);
    if (first->dumpHistory("prefs/again.txt")) {
        second->loadHistory("prefs/again.txt");
        const Vector<std::string> again = second->historyEntries();
        if (again.size() != entries.size() ||
            !std::equal(again.begin(), again.end(), entries.begin())) {
            __builtin_trap();
        }
    }
    first->deleteSelf();
    second->deleteSelf();
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("plain.txt", std::string("echo(1);\r\nquit();\r\n"));
    seeds.add("line-ends.txt", std::string("one\rtwo\n\nthree\r\n\r\nthree\r\nfour"));
    seeds.add("long.txt", std::string(1500, 'x') + "\r\n" + std::string(1024, 'y'));
    seeds.add("many.txt", std::string("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n"));
    seeds.add("nul.txt", std::string("left\0right\r\n", 13));
}
