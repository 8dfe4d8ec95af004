// StringMap: the ordered container, its fields and its place in the object model.
#include "console/stringMap.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <iterator>

// Stores text entries in a std::map sorted by KeyOrder; lookups by key use the tree, lookups by
// position walk it from the front. A null key or value is read as the empty text. When the object
// is added, its class names are linked into a script namespace, through which script can extend
// the map. mIgnoreCase and the order inside mEntries state the same rule, so resetMap changes them
// together and the ignoreCase field is routed through it.
IMPLEMENT_CONOBJECT(StringMap);

bool StringMap::KeyOrder::operator()(const std::string& a, const std::string& b) const {
    return ignoreCase ? stringCompareNoCase(a.c_str(), b.c_str()) < 0
                      : stringCompare(a.c_str(), b.c_str()) < 0;
}

StringMap::StringMap(bool ignoreCase)
    : mClassName(gInternedEmpty), mSuperClassName(gInternedEmpty), mIgnoreCase(ignoreCase),
      mEntries(KeyOrder{ignoreCase}) {}

// ---- Fields and the object model ----------------------------------------------------------

void StringMap::registerFields() {
    beginFieldGroup("Classes");
    declareScalarField("class", TypeString, Offset(mClassName, StringMap), "class of object");
    declareScalarField("superClass", TypeString, Offset(mSuperClassName, StringMap),
                       "superclass of object");
    endFieldGroup("Classes");
    beginFieldGroup("Attributes");
    declareAccessorField("ignoreCase", TypeBool, Offset(mIgnoreCase, StringMap),
                         &StringMap::setIgnoreCaseData, nullptr, "map case sensitivity");
    endFieldGroup("Attributes");
}

// The field changes only through resetMap, which rebuilds the map in the new order.
bool StringMap::setIgnoreCaseData(ConsoleObject* object, const char* data) {
    // resetMap has to see the old mIgnoreCase: had the flag been stored already, it would return
    // early and leave the tree in its old order.
    static_cast<StringMap*>(object)->resetMap(stringToBool(data));
    return false;
}

bool StringMap::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The class names are linked before the callback, so script methods reached through them are
    // in place when onAdd runs.
    setNamespace(mLinks.link("StringMap", mSuperClassName, mClassName, getObjectName()));
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void StringMap::onRemove() {
    // The callback comes first, while the links still lead to the script methods.
    callScriptLifeCallback(this, "onRemove");
    mLinks.unlink();
    Parent::onRemove();
}

// ---- Entries ------------------------------------------------------------------------------

void StringMap::put(const char* key, const char* value) {
    mEntries[key ? key : ""] = value ? value : "";
}

const char* StringMap::get(const char* key) const {
    Tree::const_iterator found = mEntries.find(key ? key : "");
    return found == mEntries.end() ? nullptr : found->second.c_str();
}

void StringMap::remove(const char* key) {
    mEntries.erase(key ? key : "");
}

void StringMap::clear() {
    mEntries.clear();
}

StringMap::Tree::const_iterator StringMap::entryAt(U32 index, const char* caller) const {
    if (mEntries.empty()) {
        Con::logWarning("StringMap::%s called on empty map", caller);
        return mEntries.end();
    }
    if (index >= mEntries.size()) {
        return mEntries.end();
    }
    // Map iterators move one entry at a time, so position 500 takes 500 steps and a loop over all
    // positions costs the square of the size.
    return std::next(mEntries.begin(), index);
}

const char* StringMap::getKey(U32 index) const {
    Tree::const_iterator entry = entryAt(index, "getKey");
    return entry == mEntries.end() ? "" : entry->first.c_str();
}

const char* StringMap::getValue(U32 index) const {
    Tree::const_iterator entry = entryAt(index, "getValue");
    return entry == mEntries.end() ? "" : entry->second.c_str();
}

S32 StringMap::findKey(const char* key) const {
    Tree::const_iterator found = mEntries.find(key ? key : "");
    return found == mEntries.end() ? -1 : S32(std::distance(mEntries.begin(), found));
}

S32 StringMap::findValue(const char* value) const {
    S32 position = 0;
    for (const Tree::value_type& entry : mEntries) {
        if (stringCompare(entry.second.c_str(), value ? value : "") == 0) {
            return position;
        }
        ++position;
    }
    return -1;
}

void StringMap::collectKeys(Vector<const char*>& keys) const {
    keys.clear();
    for (const Tree::value_type& entry : mEntries) {
        keys.pushBack(entry.first.c_str());
    }
}

void StringMap::importFrom(const StringMap* other) {
    if (!other || other == this) {
        return;
    }
    // Keys meet under this map's order, not the other's. Importing "A"=1 and "a"=2 into an empty
    // map that ignores case leaves one entry, "A"=2.
    for (const Tree::value_type& entry : other->mEntries) {
        mEntries[entry.first] = entry.second;
    }
}

void StringMap::duplicateFrom(const StringMap* other) {
    // Tested before clear, since a map duplicated from itself would lose its entries. A null other
    // passes on and leaves this map empty.
    if (other == this) {
        return;
    }
    clear();
    importFrom(other);
}

void StringMap::dumpValues() const {
    for (const Tree::value_type& entry : mEntries) {
        Con::logInfo("%s=%s", entry.first.c_str(), entry.second.c_str());
    }
}

// The method may change the map or delete it, so the walk goes over a copy of the keys
// and passes copies of each entry.
void StringMap::forEach(const char* methodName) {
    std::string method(methodName ? methodName : "");
    Vector<std::string> keys;
    for (const Tree::value_type& entry : mEntries) {
        keys.pushBack(entry.first);
    }
    SimObjectPtr<StringMap> self(this);
    for (const std::string& key : keys) {
        // Looked up afresh at each step, so the method gets the current value, including changes
        // made by earlier calls.
        Tree::const_iterator found = mEntries.find(key);
        if (found == mEntries.end()) {
            continue;
        }
        std::string currentKey = found->first;
        std::string value = found->second;
        Con::executeObjectMethod(this, 3, method.c_str(), currentKey.c_str(), value.c_str());
        // After a delete no member may be touched; self, method and keys are locals and outlive
        // the object.
        if (!self) {
            return;
        }
    }
}

void StringMap::resetMap(bool ignoreCase) {
    if (ignoreCase == mIgnoreCase) {
        return;
    }
    // A filled std::map cannot be re-sorted in place, so a second tree is built. Ignoring case,
    // "A"=1 and "a"=2 become "A"=1, because emplace does not replace.
    Tree rebuilt(KeyOrder{ignoreCase});
    for (Tree::value_type& entry : mEntries) {
        rebuilt.emplace(entry.first, std::move(entry.second)); // the first of equal keys stays
    }
    // swap exchanges the comparators along with the entries.
    mEntries.swap(rebuilt);
    mIgnoreCase = ignoreCase;
}
