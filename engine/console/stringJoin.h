// Joining a Vector of texts into one script result.
#pragma once

#include "core/vector.h"

// Joins the items with the separator into a script return buffer; empty items get no
// separator before them unless keepEmpty is set.
const char* joinStringVector(const Vector<const char*>& items, char separator, bool keepEmpty);
