// The browser plug-in interface as this plug-in uses it: error codes, the instance, window
// and stream records, script values and objects, and the two function tables. Declared
// here from the interface's records; only what the plug-in touches is named.
#pragma once

#include "platform/types.h"

#include <cstdint>

extern "C" {

typedef S16 NPError;
typedef S16 NPReason;
typedef char NPUTF8;
typedef void* NPIdentifier;
typedef U8 NPBool;

constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;

// Variables of NPP_GetValue.
enum NPPVariable : S32 {
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    NPPVpluginScriptableNPObject = 15,
};

// The interface version the plug-in reports in its function table.
constexpr U16 NPVersionMinor = 16;

struct NPP_t {
    void* pdata; // the plug-in's instance data
    void* ndata; // the browser's
};
typedef NPP_t* NPP;

struct NPWindow {
    void* window; // the window handle, 0 when the browser has none yet
    S32 x;
    S32 y;
    U32 width;
    U32 height;
};

struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    U32 end;
    U32 lastmodified;
    void* notifyData;
};

struct NPSavedData {
    S32 len;
    void* buf;
};

struct NPString {
    const NPUTF8* UTF8Characters;
    U32 UTF8Length;
};

struct NPObject;

enum class NPVariantType : S32 {
    Void = 0,
    Null = 1,
    Bool = 2,
    Int32 = 3,
    Double = 4,
    String = 5,
    Object = 6,
};

struct NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        S32 intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
};

typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, struct NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    U32 argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args, U32 argCount,
                                           NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name,
                                         const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);

struct NPClass {
    U32 structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
};

// The object header; the browser manages the class pointer and the reference count.
struct NPObject {
    NPClass* _class;
    U32 referenceCount;
};

// The table the plug-in fills in NP_GetEntryPoints.
struct NPPluginFuncs {
    U16 size;
    U16 version;
    NPError (*newp)(const char* mimeType, NPP instance, U16 mode, S16 argc, char* argn[],
                    char* argv[], NPSavedData* saved);
    NPError (*destroy)(NPP instance, NPSavedData** save);
    NPError (*setwindow)(NPP instance, NPWindow* window);
    NPError (*newstream)(NPP instance, const char* type, NPStream* stream, NPBool seekable,
                         U16* stype);
    NPError (*destroystream)(NPP instance, NPStream* stream, NPReason reason);
    void (*asfile)(NPP instance, NPStream* stream, const char* fname);
    S32 (*writeready)(NPP instance, NPStream* stream);
    S32 (*write)(NPP instance, NPStream* stream, S32 offset, S32 len, void* buffer);
    void (*print)(NPP instance, void* platformPrint);
    S16 (*event)(NPP instance, void* event);
    void (*urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
    void* javaClass; // the one entry the plug-in leaves empty
    NPError (*getvalue)(NPP instance, NPPVariable variable, void* value);
    NPError (*setvalue)(NPP instance, S32 variable, void* value);
};

// The browser's table handed to NP_Initialize, up to the exception setter. Entries the
// plug-in never calls keep their place as untyped pointers.
struct NPNetscapeFuncs {
    U16 size;
    U16 version;
    NPError (*geturl)(NPP instance, const char* url, const char* target);
    void* posturl;
    void* requestread;
    void* newstream;
    void* write;
    void* destroystream;
    void* status;
    void* uagent;
    void* (*memalloc)(U32 size);
    void (*memfree)(void* ptr);
    void* memflush;
    void* reloadplugins;
    void* getJavaEnv;
    void* getJavaPeer;
    void* geturlnotify;
    void* posturlnotify;
    void* getvalue;
    void* setvalue;
    void* invalidaterect;
    void* invalidateregion;
    void* forceredraw;
    NPIdentifier (*getstringidentifier)(const NPUTF8* name);
    void* getstringidentifiers;
    void* getintidentifier;
    void* identifierisstring;
    void* utf8fromidentifier;
    void* intfromidentifier;
    NPObject* (*createobject)(NPP npp, NPClass* aClass);
    NPObject* (*retainobject)(NPObject* obj);
    void (*releaseobject)(NPObject* obj);
    void* invoke;
    void* invokeDefault;
    void* evaluate;
    void* getproperty;
    void* setproperty;
    void* removeproperty;
    void* hasproperty;
    void* hasmethod;
    void* releasevariantvalue;
    void* setexception;
};

NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
NPError NP_Initialize(NPNetscapeFuncs* browserFuncs);
NPError NP_Shutdown();

} // extern "C"

// Smallest tables accepted: the plug-in's through its last entry, the browser's through
// the exception setter. (On 32-bit Windows these are the interface's 60 and 172 bytes.)
constexpr U32 MinPluginFuncsSize = sizeof(NPPluginFuncs);
constexpr U32 MinNetscapeFuncsSize = sizeof(NPNetscapeFuncs);
