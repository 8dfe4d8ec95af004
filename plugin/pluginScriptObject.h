// PluginScriptObject: the object page scripts see. It records the instance and passes every
// request to the instance's plug-in window.
#pragma once

#include "npapi.h"

struct PluginScriptObject {
    NPObject header; // first: the browser sees the object through it
    NPP instance;
};

// A new object made through the browser (one reference, the caller's); null on failure.
NPObject* createPluginScriptObject(NPP instance);
NPClass* pluginScriptObjectClass();
