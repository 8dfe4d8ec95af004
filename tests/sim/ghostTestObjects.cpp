// The replicated test classes.
#include "ghostTestObjects.h"

IMPLEMENT_CO_NETOBJECT(GhostTestObject);
IMPLEMENT_CO_NETOBJECT(ScopeTestCamera);

std::vector<U32>* GhostTestObject::smArrivals = nullptr;
