// Fuzz target: pasted object text through the object-text reader, which builds the objects a
// text declares without running it. A text it refuses leaves no object behind; one it takes
// is deleted again here. Seeds: object text written by sets with nested members, and texts
// cut short or carrying script statements.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include "console/objectTextReader.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/memStream.h"
#include "core/stringTable.h"

#include <string>
#include <vector>

namespace {

U32 rootCount() {
    SimGroup* root = Sim::rootGroup();
    return root ? root->size() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16) {
        return 0;
    }
    FuzzSandbox::start();
    const U32 before = rootCount();
    ObjectTextReader reader;
    const bool read = reader.read(reinterpret_cast<const char*>(data), U32(size), "fuzz");
    if (!read && rootCount() != before) {
        __builtin_trap();
    }
    // Top-level objects first; their members are placed in "RootGroup" too when they sit in
    // plain sets, so the group is emptied back to where it was.
    for (SimObject* object : reader.topLevel()) {
        object->deleteSelf();
    }
    while (rootCount() > before) {
        Sim::rootGroup()->at(rootCount() - 1)->deleteSelf();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    SimSet* set = new SimSet;
    set->addToSimNamed("seedSet");
    SimGroup* group = new SimGroup;
    group->addToSimNamed("seedGroup");
    group->setFieldByName(internString("note"), nullptr, "a \"quoted\"\ttext");
    set->addObject(group);
    std::vector<char> buffer(1 << 16);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    set->writeAsScript(stream, 0, 0);
    const std::string written(buffer.data(), stream.tell());
    group->deleteSelf();
    set->deleteSelf();
    seeds.add("written.cs", written);
    seeds.add("cut.cs", written.substr(0, written.size() / 2));
    seeds.add("fields.cs", std::string("new SimObject(a) { list[1] = \"x\"; n = -1.5e3; w = word; "
                                       "// a comment\n s = \"\\x41\\n\"; };\n"));
    seeds.add("script.cs", std::string("new SimObject(a) { b = c(); }; echo(1); $x = 2;"));
}
