// The browser of the plug-in tests and fuzz target: a function table that records page
// openings, allocations, identifiers and objects, a browser window, and the record of the
// recording control library.
#pragma once

#include "npapi.h"
#include "testControl.h"
#include "windowSystem.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct TestBrowser {
    std::vector<std::pair<std::string, std::string>> openedPages; // url, target
    std::map<std::string, std::unique_ptr<std::string>> identifiers;
    std::set<void*> allocations;
    bool failAllocations = false;
    U32 createdObjects = 0;

    NPNetscapeFuncs funcs() const;
    NPIdentifier id(const char* name); // as the browser hands it out
    void freeVariant(NPVariant& value);
};

// The browser the table's functions reach.
TestBrowser& testBrowser();

// A browser window: records the messages the plug-in passes on.
class BrowserWindow : public WindowTarget {
public:
    intptr_t windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                        intptr_t lParam) override {
        messages.push_back(message);
        return 7; // what the browser's own window procedure answers
    }
    std::vector<U32> messages;
};

ControlRecord& controlRecord();

// The plug-in's function table, and the browser's table handed to the library.
bool startPluginLibrary(NPPluginFuncs& plugin);
