// The plug-in's copy of the browser's function table and the calls made through it. Each
// call answers failure when the browser left its entry empty.
#pragma once

#include "npapi.h"

// Copies the table: its stated size, at most our own.
void setBrowserFuncs(const NPNetscapeFuncs& funcs);

NPError browserGetURL(NPP instance, const char* url, const char* target);
void* browserMemAlloc(U32 sizeBytes);
NPIdentifier browserGetStringIdentifier(const char* name);
NPObject* browserCreateObject(NPP instance, NPClass* objectClass);
NPObject* browserRetainObject(NPObject* object);
void browserReleaseObject(NPObject* object);
