// Whether an object's namespace defines a script callback the engine raises on it ("onAdd",
// "onRemove", "onDelete", ...). Most objects define none of these, so the engine asks before
// it writes the call's id texts and looks the method up by its text: the answer is kept per
// namespace and callback until a definition, link or package changes.
#pragma once

class SimObject;

namespace ObjectCallbacks {

// method is a literal: its address stands for its text. False without a namespace.
bool isDefined(const SimObject* object, const char* method);

} // namespace ObjectCallbacks
