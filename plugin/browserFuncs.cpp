// The browser function table the plug-in keeps from NP_Initialize.
#include "browserFuncs.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a private copy of the browser's function table and routes the plug-in's calls through it.
// setBrowserFuncs has to run first: until then the table is zero, so each wrapper finds its entry
// empty and takes its fallback instead of calling through null.
NPNetscapeFuncs gBrowser; // process-wide: one browser loads the library

} // namespace

void setBrowserFuncs(const NPNetscapeFuncs& funcs) {
    // Cleared before the copy, so entries past the end of a shorter table stay null, which is what
    // the wrappers test for.
    std::memset(&gBrowser, 0, sizeof gBrowser);
    const size_t sizeBytes = std::min<size_t>(funcs.size, sizeof gBrowser);
    std::memcpy(&gBrowser, &funcs, sizeBytes);
}

NPError browserGetURL(NPP instance, const char* url, const char* target) {
    return gBrowser.geturl ? gBrowser.geturl(instance, url, target) : NPERR_GENERIC_ERROR;
}

void* browserMemAlloc(U32 sizeBytes) {
    return gBrowser.memalloc ? gBrowser.memalloc(sizeBytes) : nullptr;
}

NPIdentifier browserGetStringIdentifier(const char* name) {
    return gBrowser.getstringidentifier ? gBrowser.getstringidentifier(name) : nullptr;
}

NPObject* browserCreateObject(NPP instance, NPClass* objectClass) {
    return gBrowser.createobject ? gBrowser.createobject(instance, objectClass) : nullptr;
}

NPObject* browserRetainObject(NPObject* object) {
    return gBrowser.retainobject ? gBrowser.retainobject(object) : object;
}

void browserReleaseObject(NPObject* object) {
    if (gBrowser.releaseobject && object) {
        gBrowser.releaseobject(object);
    }
}
