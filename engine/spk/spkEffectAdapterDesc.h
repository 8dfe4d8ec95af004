// spkEffectAdapterDesc: what the pack knows of one type of engine effect. Each effect type
// has one static descriptor, registered at program start in construction order; an effect
// wrapper datablock takes the first descriptor that accepts its "effect" datablock, which
// then makes the wrappers that drive that effect.
#pragma once

#include "console/simDatablock.h"
#include "spk/spkEffectDefs.h"

#include <typeinfo>
#include <vector>

class spkEffectWrapper;
class spkEffectWrapperData;

class spkEffectAdapterDesc : public spkEffectDefs {
public:
    // Joins the registry.
    spkEffectAdapterDesc();
    virtual ~spkEffectAdapterDesc();

    virtual bool acceptsDatablock(SimDataBlock* effect) const = 0;
    // The effect ends only when stopped.
    virtual bool needsExplicitStop(const spkEffectWrapperData* data) const;
    virtual bool runsOnServer(const spkEffectWrapperData* data) const = 0;
    virtual bool runsOnClient(const spkEffectWrapperData* data) const = 0;
    virtual void prepEffect(spkEffectWrapperData* data) const {}
    virtual spkEffectWrapper* createWrapper() const = 0;

    // Finds and stores the datablock's adapter; false, with the reason logged, for none.
    static bool identifyEffect(spkEffectWrapperData* data);
    static U32 registeredCount();

private:
    // Created by the first descriptor; null before.
    static std::vector<spkEffectAdapterDesc*>* smRegistry;
};

// Where the effects of a descriptor run, whatever their wrapper's datablock says.
enum class spkEffectSides : U32 { Client = 1, Server = 2, Both = 3 };

// A descriptor that accepts exactly one datablock class (a subclass does not match), makes
// wrappers of one adapter class and runs them on the given sides.
template <class Data, class Adapter, spkEffectSides Sides>
class spkExactAdapterDesc : public spkEffectAdapterDesc {
public:
    bool acceptsDatablock(SimDataBlock* effect) const override {
        return effect && typeid(*effect) == typeid(Data);
    }
    bool runsOnServer(const spkEffectWrapperData*) const override {
        return (U32(Sides) & U32(spkEffectSides::Server)) != 0;
    }
    bool runsOnClient(const spkEffectWrapperData*) const override {
        return (U32(Sides) & U32(spkEffectSides::Client)) != 0;
    }
    spkEffectWrapper* createWrapper() const override { return new Adapter; }
};
