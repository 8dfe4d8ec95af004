// StringMap: an ordered map from text keys to text values. Entries are always sorted by
// key and positions 0 to size - 1 follow that order, so script can walk a map with "size",
// "getKey" and "getValue". Keys compare byte by byte (every upper-case letter before every
// lower-case one) or ignoring letter case, when keys differing only in case are one key.
//
// Script creates maps as objects; like a ScriptObject, a map takes script methods through
// its "class" and "superClass" fields. Native code may use a map as a plain container
// without registering it.
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simObject.h"
#include "core/vector.h"

#include <map>
#include <string>

class StringMap : public SimObject {
public:
    DECLARE_CONOBJECT(StringMap, SimObject);

    // Script-created maps compare keys exactly; native owners choose.
    explicit StringMap(bool ignoreCase = false);

    bool onAdd() override;
    void onRemove() override;

    static void registerFields();

    // Inserts, or replaces the value of an existing key (which keeps its spelling).
    void put(const char* key, const char* value);
    // Null when the key is absent.
    const char* get(const char* key) const;
    void remove(const char* key);
    void clear();
    U32 size() const { return U32(mEntries.size()); }
    // The key or value at a position; the empty text outside, with a warning on an empty
    // map. Texts stay valid until the map changes.
    const char* getKey(U32 index) const;
    const char* getValue(U32 index) const;
    // Positions, -1 when absent. findValue compares exactly and answers the first in key
    // order.
    S32 findKey(const char* key) const;
    S32 findValue(const char* value) const;
    // Every key in order; the texts stay valid until the map changes.
    void collectKeys(Vector<const char*>& keys) const;
    // put of every entry of other, in its order; nothing for null.
    void importFrom(const StringMap* other);
    // clear, then importFrom.
    void duplicateFrom(const StringMap* other);
    // Logs "key=value" per entry, in key order.
    void dumpValues() const;
    // Calls the script method on this map with (key, value) for each entry in key order.
    // Entries the method adds are not visited; entries it removes before their turn are
    // skipped; the walk ends when the method deletes the map.
    void forEach(const char* methodName);
    // Rebuilds the map under a new key order. When switching to ignoring case, of keys
    // that become one the first in the old order stays, with its value.
    void resetMap(bool ignoreCase);
    bool ignoresCase() const { return mIgnoreCase; }

private:
    struct KeyOrder {
        bool ignoreCase;
        bool operator()(const std::string& a, const std::string& b) const;
    };
    typedef std::map<std::string, std::string, KeyOrder> Tree;

    static bool setIgnoreCaseData(ConsoleObject* object, const char* data);
    Tree::const_iterator entryAt(U32 index, const char* caller) const;

    StringTableEntry mClassName;
    StringTableEntry mSuperClassName;
    bool mIgnoreCase;
    Tree mEntries;
    ScriptClassLinks mLinks;
};
