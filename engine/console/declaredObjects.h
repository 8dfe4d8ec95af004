// Where objects declared with "new" go once registered: shared by the interpreter and by the
// object-text reader, so that both place them alike.
#pragma once

#include "console/simObject.h"

namespace DeclaredObjects {

// A top-level object joins "$instantGroup" (or "RootGroup") unless it is in a group already.
void placeAtRoot(SimObject* object);
// A child joins its enclosing object when that is a group; when it is only a set, it joins
// "RootGroup" and that set.
void placeChild(SimObject* object, SimObjectId enclosingId);

} // namespace DeclaredObjects
