// The page object's class record and its callbacks.
#include "pluginScriptObject.h"

#include "browserFuncs.h"
#include "pluginWnd.h"

#include <new>

namespace {

// Lets page scripts reach the plug-in window through an object the browser creates and counts.
// createPluginScriptObject passes the class record to the browser, which calls allocate, and the
// callbacks then look up the window through the instance and forward to it. The window is looked
// up afresh on each call, so after destroyInstance clears pdata they answer false instead of using
// a deleted window.
CPluginWnd* windowOf(NPObject* object) {
    NPP instance = reinterpret_cast<PluginScriptObject*>(object)->instance;
    return instance ? static_cast<CPluginWnd*>(instance->pdata) : nullptr;
}

NPObject* allocate(NPP instance, NPClass*) {
    PluginScriptObject* object = new (std::nothrow) PluginScriptObject{};
    if (!object) {
        return nullptr;
    }
    object->instance = instance;
    // The header is the first member, so its address is the object's own, which lets windowOf and
    // deallocate cast back.
    return &object->header;
}

void deallocate(NPObject* object) {
    delete reinterpret_cast<PluginScriptObject*>(object);
}

void invalidate(NPObject*) {}

bool hasMethod(NPObject* object, NPIdentifier name) {
    CPluginWnd* window = windowOf(object);
    return window && window->hasMethod(name);
}

bool invoke(NPObject* object, NPIdentifier name, const NPVariant* args, U32 count,
            NPVariant* result) {
    CPluginWnd* window = windowOf(object);
    return window && window->invoke(name, args, count, result);
}

bool invokeDefault(NPObject* object, const NPVariant* args, U32 count, NPVariant* result) {
    CPluginWnd* window = windowOf(object);
    return window && window->invokeDefault(args, count, result);
}

bool hasProperty(NPObject* object, NPIdentifier name) {
    CPluginWnd* window = windowOf(object);
    return window && window->hasProperty(name);
}

bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
    CPluginWnd* window = windowOf(object);
    return window && window->getProperty(name, result);
}

bool setProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
    CPluginWnd* window = windowOf(object);
    return window && window->setProperty(name, value);
}

bool removeProperty(NPObject*, NPIdentifier) {
    return false;
}

// Filled by position, so the order must match NPClass; the leading 1 is structVersion.
NPClass gClass = {1,           allocate,    deallocate,  invalidate,  hasMethod, invoke,
                  invokeDefault, hasProperty, getProperty, setProperty, removeProperty};

} // namespace

NPClass* pluginScriptObjectClass() {
    return &gClass;
}

NPObject* createPluginScriptObject(NPP instance) {
    return browserCreateObject(instance, &gClass);
}
