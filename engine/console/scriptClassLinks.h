// The namespace chain of objects that take script methods through their "class" and
// "superClass" fields and their name: name -> class -> superClass -> the native class's
// namespace, each level present only when given and accepted.
#pragma once

#include "platform/types.h"

class Namespace;
class SimObject;

class ScriptClassLinks {
public:
    ScriptClassLinks() = default;
    ~ScriptClassLinks() { unlink(); }
    ScriptClassLinks(const ScriptClassLinks&) = delete;
    ScriptClassLinks& operator=(const ScriptClassLinks&) = delete;

    // Links superClass under the namespace of baseName, class under the last namespace that
    // linked, then objectName the same way; empty or null names are skipped. The three names
    // are interned (the objects' fields and names hold them so). A refused link (the
    // namespace has another parent already) is logged by the namespace and skipped.
    // Returns the namespace of the last name that linked.
    Namespace* link(const char* baseName, StringTableEntry superClassName,
                    StringTableEntry className, StringTableEntry objectName);
    // The same under a namespace at hand (a class's own, which needs no lookup by name).
    Namespace* link(Namespace* base, StringTableEntry superClassName, StringTableEntry className,
                    StringTableEntry objectName);
    // Undoes the links made by link, newest first, so the namespaces can be linked
    // differently once no object uses them.
    void unlink();

private:
    struct Link {
        Namespace* parent;
        Namespace* child;
    };
    static constexpr U32 MaxLinks = 3;

    Namespace* linkLevel(Namespace* parent, StringTableEntry name);

    Link mLinks[MaxLinks] = {};
    U32 mCount = 0;
};

// The script callback of an object being added or removed: method(object id, object id),
// when its namespace defines it. method is a literal (see ObjectCallbacks::isDefined).
void callScriptLifeCallback(SimObject* object, const char* method);
