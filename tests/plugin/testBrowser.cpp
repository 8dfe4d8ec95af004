// The recording browser of the plug-in tests.
#include "testBrowser.h"

#include <cstdlib>
#include <dlfcn.h>

namespace {

// Fills a plug-in function table with free functions that act on one shared TestBrowser, and loads
// the control library whose record the tests read. The memory callbacks are given no context, so
// they reach the recorder through gBrowser. startPluginLibrary joins both halves: it clears the
// control record and the opened pages, then passes the table to NP_Initialize before asking for
// the entry points.
TestBrowser* gBrowser = new TestBrowser; // one browser for the whole test program

NPError getURL(NPP, const char* url, const char* target) {
    gBrowser->openedPages.emplace_back(url ? url : "", target ? target : "");
    return NPERR_NO_ERROR;
}

void* memAlloc(U32 size) {
    if (gBrowser->failAllocations) {
        return nullptr;
    }
    void* memory = std::malloc(size);
    gBrowser->allocations.insert(memory);
    return memory;
}

void memFree(void* memory) {
    gBrowser->allocations.erase(memory);
    std::free(memory);
}

NPIdentifier getStringIdentifier(const NPUTF8* name) {
    return gBrowser->id(name);
}

NPObject* createObject(NPP npp, NPClass* objectClass) {
    NPObject* object = objectClass->allocate(npp, objectClass);
    if (object) {
        object->_class = objectClass;
        object->referenceCount = 1;
        ++gBrowser->createdObjects;
    }
    return object;
}

NPObject* retainObject(NPObject* object) {
    ++object->referenceCount;
    return object;
}

void releaseObject(NPObject* object) {
    if (--object->referenceCount == 0) {
        object->_class->deallocate(object);
    }
}

} // namespace

TestBrowser& testBrowser() {
    return *gBrowser;
}

NPNetscapeFuncs TestBrowser::funcs() const {
    NPNetscapeFuncs table = {};
    table.size = sizeof table;
    table.version = 19;
    table.geturl = getURL;
    table.memalloc = memAlloc;
    table.memfree = memFree;
    table.getstringidentifier = getStringIdentifier;
    table.createobject = createObject;
    table.retainobject = retainObject;
    table.releaseobject = releaseObject;
    return table;
}

NPIdentifier TestBrowser::id(const char* name) {
    // The lookup adds an empty slot for a new name, which is filled once. Later calls with that
    // name return the same heap string, so identifiers can be compared by address.
    std::unique_ptr<std::string>& entry = identifiers[name];
    if (!entry) {
        entry.reset(new std::string(name));
    }
    return entry.get();
}

void TestBrowser::freeVariant(NPVariant& value) {
    // Only string text is freed here; the Void type set afterwards keeps a second call from
    // freeing it again.
    if (value.type == NPVariantType::String) {
        memFree(const_cast<NPUTF8*>(value.value.stringValue.UTF8Characters));
    }
    value.type = NPVariantType::Void;
}

ControlRecord& controlRecord() {
    // Held open for the whole program, so that the record outlives each control.
    static void* library = dlopen(TEST_CONTROL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    static ControlRecord* record =
        reinterpret_cast<TestControlRecordFn>(dlsym(library, "testControlRecord"))();
    return *record;
}

bool startPluginLibrary(NPPluginFuncs& plugin) {
    setenv("NPMQBROWSER_CONTROL_LIBRARY", TEST_CONTROL_LIBRARY, 1);
    // The reset replaces the whole record, urlMessage included, so the message number has to be
    // stored after it. In the other order it would be 0 again and the control would not take the
    // URL text.
    controlRecord().reset();
    controlRecord().urlMessage = WindowSystem::registerWindowMessage("SetMQBrowserURL");
    testBrowser().openedPages.clear();
    NPNetscapeFuncs funcs = testBrowser().funcs();
    plugin = {};
    plugin.size = sizeof plugin;
    return NP_Initialize(&funcs) == NPERR_NO_ERROR && NP_GetEntryPoints(&plugin) == NPERR_NO_ERROR;
}
