// The residue manager: records from a pool of 256-record blocks, the per-frame fade pass
// over two swapping lists, eviction past the limit and the zodiacs and model fades applied.
#include "spk/spkResidueMgr.h"

#include "spk/spkZodiacList.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "game/tickList.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_CONOBJECT(spkResidueMgr);

spkResidueMgr* spkResidueMgr::smInstance = nullptr;
U32 spkResidueMgr::smLimit = spkResidueMgr::DefaultLimit;

namespace {

constexpr F32 WorldExtent = 10000000.0f;

// now + seconds as whole milliseconds (truncated), held within the clock's range.
U32 msAfter(U32 now, F32 seconds) {
    // Computed in F64, which holds every U32 exactly, so a large sum is capped instead of wrapping
    // to an early time. From 1000, 2.5 seconds gives 3500; negative seconds count as 0.
    const F64 ms = std::trunc(F64(seconds) * 1000.0);
    const F64 at = F64(now) + std::max(ms, 0.0);
    return at >= F64(std::numeric_limits<U32>::max()) ? std::numeric_limits<U32>::max()
                                                      : U32(at);
}

} // namespace

spkResidueMgr::spkResidueMgr() {
    setNetFlags(IsGhost); // client side only
    Box3F box;
    box.min.set(-WorldExtent, -WorldExtent, -WorldExtent);
    box.max.set(WorldExtent, WorldExtent, WorldExtent);
    setObjBox(box);
    recomputeWorldBox();
}

// Records live inside the blocks, so they are freed, along with their models, before the blocks
// are deleted.
spkResidueMgr::~spkResidueMgr() {
    for (std::vector<Record*>& list : mLists) {
        for (Record* record : list) {
            freeRecord(record, true);
        }
        list.clear();
    }
    for (Record* block : mBlocks) {
        delete[] block;
    }
}

// Calling it again while the manager exists does nothing.
void spkResidueMgr::create() {
    if (smInstance) {
        return;
    }
    smInstance = new spkResidueMgr;
    smInstance->addToWorld();
    TickList::client().append(smInstance);
}

// The instance leaves the tick list and the world before it is deleted, so neither keeps a pointer
// to it.
void spkResidueMgr::destroy() {
    if (!smInstance) {
        return;
    }
    smInstance->tickListUnlink();
    smInstance->removeFromWorld();
    delete smInstance;
    smInstance = nullptr;
}

// Takes the head of the free list, first chaining a new block of records when the list is empty;
// the block's last record keeps its null link and ends the chain. Blocks are released only by the
// destructor. The add methods take a record before record() evicts one, so at the default limit of
// 256 the 257th residue already needs a second block.
spkResidueMgr::Record* spkResidueMgr::takeRecord() {
    if (!mFree) {
        Record* block = new Record[BlockRecords];
        for (U32 i = 0; i + 1 < BlockRecords; ++i) {
            block[i].nextFree = &block[i + 1];
        }
        mBlocks.push_back(block);
        mFree = block;
    }
    Record* record = mFree;
    mFree = record->nextFree;
    *record = Record();
    return record;
}

void spkResidueMgr::freeRecord(Record* record, bool deleteModel) {
    if (record->kind == ModelResidue && record->model) {
        // The watch is removed before the object is deleted, so this deletion doesn't come back
        // through onDeleteNotify() for a record being reset.
        SceneObject* object = record->model->residueObject();
        removeDeleteWatch(object);
        if (deleteModel && object) {
            object->deleteSelf();
        }
    }
    *record = Record();
    record->nextFree = mFree;
    mFree = record;
}

// The negated comparison also turns away a NaN lifetime. The look is stored as pointers, and the
// texture is handed to the zodiac list again on each pass, so it must stay valid as long as the
// residue does.
void spkResidueMgr::addZodiacResidue(F32 lifetimeSeconds, F32 fadeSeconds,
                                     const ZodiacLook& look, const Point3F& centre, F32 radius,
                                     const Point2F& verticalRange, const ColorF& colour,
                                     F32 angleDegrees) {
    if (!smInstance || smLimit == 0 || !(lifetimeSeconds > 0.0f)) {
        return;
    }
    Record* record = smInstance->takeRecord();
    record->kind = ZodiacResidue;
    record->subject = look.data;
    record->zodiac = look;
    record->centre = centre;
    record->radius = radius;
    record->verticalRange = verticalRange;
    ColorF clamped = colour;
    clamped.clampToUnit();
    record->colour = clamped.toColorI();
    record->angle = angleDegrees;
    smInstance->record(record, lifetimeSeconds, fadeSeconds);
}

// An object held already is refused because two records would each delete it. A refused model is
// left untouched, neither faded nor deleted here.
void spkResidueMgr::addModelResidue(F32 lifetimeSeconds, F32 fadeSeconds,
                                    spkResidueModel* model) {
    if (!smInstance || smLimit == 0 || !(lifetimeSeconds > 0.0f) || !model ||
        !model->residueObject() || smInstance->holds(model->residueObject())) {
        return;
    }
    Record* record = smInstance->takeRecord();
    record->kind = ModelResidue;
    record->model = model;
    record->subject = model->residueObject();
    smInstance->record(record, lifetimeSeconds, fadeSeconds);
    smInstance->addDeleteWatch(model->residueObject());
}

bool spkResidueMgr::holds(const SimObject* subject) const {
    for (const Record* record : *mCurrent) {
        if (record->kind == ModelResidue && record->subject == subject) {
            return true;
        }
    }
    return false;
}

void spkResidueMgr::record(Record* record, F32 lifetimeSeconds, F32 fadeSeconds) {
    const U32 now = Sim::currentTime();
    // The fade starts when the lifetime ends: at 10000, a lifetime of 3 seconds and a fade of 2
    // give 13000 and 15000.
    record->fadeStartMs = msAfter(now, lifetimeSeconds);
    record->fadeEndMs = msAfter(record->fadeStartMs, fadeSeconds);
    record->fade = 1.0f;
    if (mCurrent->size() >= smLimit) {
        evictOne();
    }
    mCurrent->push_back(record);
    mUnsorted = true;
    // Applied at once, so the residue doesn't wait for the next frame pass to take effect.
    apply(*record);
}

// The residue ending first goes, however far ahead that is, so that the limit always holds.
void spkResidueMgr::evictOne() {
    std::vector<Record*>& list = *mCurrent;
    const U32 considered = std::min<U32>(U32(list.size()), smLimit);
    if (considered == 0) {
        return;
    }
    U32 victim = 0;
    for (U32 i = 1; i < considered; ++i) {
        // The strict comparison keeps the earlier entry on a tie: among ends of 9000, 7000 and
        // 7000, index 1 goes.
        if (list[i]->fadeEndMs < list[victim]->fadeEndMs) {
            victim = i;
        }
    }
    Record* record = list[victim];
    list.erase(list.begin() + victim);
    freeRecord(record, true);
}

// Matches by the stored pointer, so nothing is called on an object that is going away.
void spkResidueMgr::onDeleteNotify(SimObject* object) {
    std::vector<Record*>& list = *mCurrent;
    std::vector<Record*> kept;
    kept.reserve(list.size());
    for (Record* record : list) {
        if (record->kind == ModelResidue && record->subject == object) {
            record->model = nullptr; // already going: neither unwatched nor deleted again
            freeRecord(record, false);
        } else {
            kept.push_back(record);
        }
    }
    list.swap(kept);
    // Records waiting here only lose their model; advanceFrame() still has to return them to the
    // pool, and freeing them here as well would put them on the free list twice.
    for (Record* record : mExpiring) {
        if (record->kind == ModelResidue && record->subject == object) {
            record->model = nullptr;
        }
    }
    Parent::onDeleteNotify(object);
}

// Sorts the records into survivors and expired ones, swaps the lists, frees the expired ones, then
// applies the rest. Nothing is deleted while the list is being walked, since a deletion can reach
// onDeleteNotify(), which changes that list.
void spkResidueMgr::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    const U32 now = Sim::currentTime();
    mSurvivors->clear();
    for (Record* record : *mCurrent) {
        if (now >= record->fadeEndMs) {
            mExpiring.push_back(record);
            continue;
        }
        // Halfway cases are linear: with a fade from 13000 to 15000, 14500 gives 1 - 1500/2000 =
        // 0.25. A zero fade time can't divide by zero, because its record has already expired by
        // the time its fade would start.
        record->fade = now < record->fadeStartMs
                           ? 1.0f
                           : 1.0f - F32(now - record->fadeStartMs) /
                                        F32(record->fadeEndMs - record->fadeStartMs);
        mSurvivors->push_back(record);
    }
    std::swap(mCurrent, mSurvivors);
    mSurvivors->clear();
    // Freed once out of the lists: deleting a model may notify the manager.
    while (!mExpiring.empty()) {
        Record* record = mExpiring.back();
        mExpiring.pop_back();
        freeRecord(record, true);
    }
    // Sorting by subject puts zodiacs of the same datablock next to each other, and stability
    // keeps their order of arrival. Removals preserve the order, so only a new record calls for
    // another sort.
    if (mUnsorted) {
        std::stable_sort(mCurrent->begin(), mCurrent->end(),
                         [](const Record* a, const Record* b) { return a->subject < b->subject; });
        mUnsorted = false;
    }
    for (const Record* record : *mCurrent) {
        apply(*record);
    }
}

void spkResidueMgr::apply(const Record& record) const {
    // Below the threshold a zodiac isn't added at all, and a model keeps the last fade it was
    // given.
    if (record.fade < VisibleFade) {
        return;
    }
    if (record.kind == ModelResidue) {
        if (record.model) {
            record.model->setResidueFade(record.fade);
        }
        return;
    }
    ColorF colour(record.colour.red / 255.0f, record.colour.green / 255.0f,
                  record.colour.blue / 255.0f, record.colour.alpha / 255.0f);
    // Subtractive blending takes the colour away from what lies behind, so the colour channels
    // must shrink too: at fade 0.5, a red of 0.8 becomes 0.4.
    if ((record.zodiac.flags & spkZodiacFlags::BlendMask) == spkZodiacFlags::BlendSubtractive) {
        colour.red *= record.fade;
        colour.green *= record.fade;
        colour.blue *= record.fade;
    }
    colour.alpha *= record.fade;
    spkZodiacList::add(record.centre, record.radius, record.verticalRange, colour, record.angle,
                       record.zodiac.texture, record.zodiac.flags);
}
