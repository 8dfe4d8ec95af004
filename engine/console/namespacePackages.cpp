// Packages: the active package list, putting package layers on and taking them off, and the
// script functions over them.
//
// A package's definitions for namespace N live in the namespace (N, package). Activation
// exchanges the entry lists of that layer and of the base namespace (N, no package) and
// puts the layer between the base and the base's old parent:
//
//     before:  base[N's functions] -> oldParent
//     after:   base[package's functions] -> layer[N's functions] -> oldParent
//
// so every lookup through the base finds the package's function first and the replaced one
// through the parent. Each further package stacks one more layer the same way; deactivation
// undoes the layers newest first.
#include "console/namespace.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/stringTable.h"

namespace {

StringTableEntry gActivePackages[Namespace::MaxActivePackages];
U32 gActivePackageCount = 0;

S32 activeIndexOf(StringTableEntry name) {
    for (U32 i = 0; i < gActivePackageCount; ++i) {
        if (gActivePackages[i] == name) {
            return S32(i);
        }
    }
    return -1;
}

// Exchanges the entry lists of two namespaces; every entry follows to its new owner.
void exchangeEntries(Namespace* a, Namespace* b) {
    Namespace::Entry* aEntries = a->entries();
    a->setEntries(b->entries());
    b->setEntries(aEntries);
    for (Namespace::Entry* entry = a->entries(); entry; entry = entry->next) {
        entry->owner = a;
    }
    for (Namespace::Entry* entry = b->entries(); entry; entry = entry->next) {
        entry->owner = b;
    }
}

Namespace* baseOf(Namespace* layer) {
    return Namespace::findOrCreate(layer->name(), nullptr);
}

void putLayerOn(StringTableEntry package) {
    // Namespaces created by findOrCreate go to the head of the list, behind the walk.
    for (Namespace* layer = Namespace::first(); layer; layer = layer->next()) {
        if (layer->package() != package) {
            continue;
        }
        Namespace* base = baseOf(layer);
        layer->setParentDirect(base->parent());
        base->setParentDirect(layer);
        exchangeEntries(base, layer);
    }
}

void takeLayerOff(StringTableEntry package) {
    for (Namespace* layer = Namespace::first(); layer; layer = layer->next()) {
        if (layer->package() != package) {
            continue;
        }
        Namespace* base = baseOf(layer);
        base->setParentDirect(layer->parent());
        layer->setParentDirect(nullptr);
        exchangeEntries(base, layer);
    }
}

} // namespace

void Namespace::activatePackage(StringTableEntry name) {
    if (!name || activeIndexOf(name) >= 0) {
        return;
    }
    if (gActivePackageCount >= MaxActivePackages) {
        Con::logInfo("ActivatePackage(%s) failed - Max package limit reached: %d", name,
                     S32(MaxActivePackages));
        return;
    }
    invalidateTables();
    putLayerOn(name);
    gActivePackages[gActivePackageCount++] = name;
}

void Namespace::deactivatePackage(StringTableEntry name) {
    S32 index = name ? activeIndexOf(name) : -1;
    if (index < 0) {
        return;
    }
    invalidateTables();
    for (S32 j = S32(gActivePackageCount) - 1; j >= index; --j) {
        takeLayerOff(gActivePackages[j]);
    }
    gActivePackageCount = U32(index);
}

bool Namespace::isPackage(StringTableEntry name) {
    for (Namespace* walk = first(); walk; walk = walk->next()) {
        if (walk->package() == name) {
            return true;
        }
    }
    return false;
}

ConsoleFunction(isPackage, bool, 2, 2, "") {
    return Namespace::isPackage(internString(argv[1], false));
}

ConsoleFunction(activatePackage, void, 2, 2, "") {
    Namespace::activatePackage(internString(argv[1], false));
}

ConsoleFunction(deactivatePackage, void, 2, 2, "") {
    Namespace::deactivatePackage(internString(argv[1], false));
}
