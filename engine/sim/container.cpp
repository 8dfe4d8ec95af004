// Container: the two process-wide containers, the object list, bins and node blocks,
// filing and re-filing.
#include "sim/container.h"

#include "platform/platformMemory.h"
#include "sim/sceneObject.h"

#include <cmath>

namespace {
// Keeps each linked object on one list of all objects and in the bins under its world box, and
// files it again when those bins change. A filing is one node on two chains: the bin's, headed by
// a sentinel, and the object's own through mBinRefs, which lets unfileFromBins take back the nodes
// without searching the bins. Nodes move between these chains and the free list, and their blocks
// are freed only with the container.
Container gServerContainer;
Container gClientContainer;

// A coordinate taken into [0, WorldSize); a result that rounds up to WorldSize stays just
// below it, so its bin is the last.
F32 wrapCoordinate(F32 value) {
    // fmod keeps the sign, so -10 stays -10 and the addition makes it 1014, which binOf puts in
    // bin 126.
    F32 wrapped = std::fmod(value, Container::WorldSize);
    if (wrapped < 0.0f) {
        wrapped += Container::WorldSize;
    }
    if (wrapped >= Container::WorldSize) {
        wrapped = Container::WorldSize - 0.01f;
    }
    return wrapped;
}

U32 binOf(F32 wrapped) {
    return U32(wrapped * (1.0f / Container::BinSize));
}
} // namespace

void Container::Link::linkAfter(Link* at) {
    // Overwrites this link's own pointers, so the link must not be in a list already.
    next = at->next;
    prev = at;
    at->next->prev = this;
    at->next = this;
}

void Container::Link::unlink() {
    prev->next = next;
    next->prev = prev;
    next = this;
    prev = this;
}

Container& Container::serverContainer() {
    return gServerContainer;
}

Container& Container::clientContainer() {
    return gClientContainer;
}

Container::Container() {
    mStart.next = &mEnd;
    mEnd.prev = &mStart;
    const U32 binCount = BinsPerAxis * BinsPerAxis;
    mBins = static_cast<BinNode*>(ENV_ALLOC(sizeof(BinNode) * binCount));
    for (U32 i = 0; i < binCount; ++i) {
        new (mBins + i) BinNode();
    }
    allocateNodeBlock();
}

Container::~Container() {
    for (BinNode* block : mNodeBlocks) {
        memoryFree(block);
    }
    memoryFree(mBins);
}

void Container::allocateNodeBlock() {
    BinNode* block = static_cast<BinNode*>(ENV_ALLOC(sizeof(BinNode) * NodesPerBlock));
    for (U32 i = 0; i < NodesPerBlock; ++i) {
        new (block + i) BinNode();
        block[i].next = i + 1 < NodesPerBlock ? block + i + 1 : mFreeNodes;
    }
    mFreeNodes = block;
    mNodeBlocks.pushBack(block);
}

Container::BinNode* Container::takeNode() {
    if (!mFreeNodes) {
        allocateNodeBlock();
    }
    BinNode* node = mFreeNodes;
    mFreeNodes = node->next;
    node->next = nullptr;
    return node;
}

bool Container::linkObject(SceneObject* object) {
    object->mContainer = this;
    object->Link::linkAfter(&mStart);
    fileIntoBins(object);
    return true;
}

bool Container::unlinkObject(SceneObject* object) {
    unfileFromBins(object);
    object->mContainer = nullptr;
    object->Link::unlink();
    return true;
}

void Container::binRangeOf(F32 min, F32 max, U32& first, U32& last) {
    // An interval of a whole world size or more, or one with no finite extent, covers
    // every bin.
    if (!(max - min < WorldSize)) {
        // From min 100 the range is 12 to 139, and binAt brings the numbers past 127 back by
        // modulo.
        const F32 start = std::isfinite(min) ? wrapCoordinate(min) : 0.0f;
        first = binOf(start);
        last = first + BinsPerAxis - 1;
        return;
    }
    const F32 low = wrapCoordinate(min);
    const F32 high = wrapCoordinate(max);
    first = binOf(low);
    last = binOf(high);
    // Min 1020 and max 1030 wrap to 1020 and 6, bins 127 and 0; adding 128 gives the range 127 to
    // 128, so loops can count upwards.
    if (max != min && high < low) {
        last += BinsPerAxis;
    }
    // Min 4 and max 1026 both land in bin 0, making the range 0 to 128; without the cut, bin 0
    // would be filed twice.
    if (last - first >= BinsPerAxis) {
        last = first + BinsPerAxis - 1;
    }
}

Container::BinRange Container::rangeOfBox(const Box3F& box) {
    BinRange range;
    binRangeOf(box.min.x, box.max.x, range.xFirst, range.xLast);
    binRangeOf(box.min.y, box.max.y, range.yFirst, range.yLast);
    return range;
}

void Container::fileNode(BinNode& sentinel, SceneObject* object) {
    BinNode* node = takeNode();
    node->object = object;
    // A filed node's prev is never null, as the first one points to the sentinel, so
    // unfileFromBins needs no special case for the head.
    node->prev = &sentinel;
    node->next = sentinel.next;
    if (sentinel.next) {
        sentinel.next->prev = node;
    }
    sentinel.next = node;
    node->nextOfObject = object->mBinRefs;
    object->mBinRefs = node;
}

void Container::fileIntoBins(SceneObject* object) {
    const BinRange range = rangeOfBox(object->mWorldBox);
    object->mBinRange[0] = range.xFirst;
    object->mBinRange[1] = range.xLast;
    object->mBinRange[2] = range.yFirst;
    object->mBinRange[3] = range.yLast;
    const bool wholeX = range.xLast - range.xFirst + 1 >= BinsPerAxis;
    const bool wholeY = range.yLast - range.yFirst + 1 >= BinsPerAxis;
    // One overflow node stands in for 128 x 128 = 16384 bin nodes. An object that spans the grid
    // on one axis only still goes into the bins.
    if (wholeX && wholeY) {
        fileNode(mOverflow, object);
        return;
    }
    for (U32 y = range.yFirst; y <= range.yLast; ++y) {
        for (U32 x = range.xFirst; x <= range.xLast; ++x) {
            fileNode(binAt(x, y), object);
        }
    }
}

void Container::unfileFromBins(SceneObject* object) {
    BinNode* node = object->mBinRefs;
    while (node) {
        // Saved first, because the reset below clears it.
        BinNode* nextOfObject = node->nextOfObject;
        node->prev->next = node->next;
        if (node->next) {
            node->next->prev = node->prev;
        }
        *node = BinNode();
        node->next = mFreeNodes;
        mFreeNodes = node;
        node = nextOfObject;
    }
    object->mBinRefs = nullptr;
}

void Container::refileIfMoved(SceneObject* object) {
    if (!object->mBinRefs) {
        fileIntoBins(object);
        return;
    }
    const BinRange range = rangeOfBox(object->mWorldBox);
    const U32* stored = object->mBinRange;
    // Bin numbers are compared, not boxes, so a move inside the same bins costs no relinking.
    if (range.xFirst == stored[0] && range.xLast == stored[1] && range.yFirst == stored[2] &&
        range.yLast == stored[3]) {
        return;
    }
    unfileFromBins(object);
    fileIntoBins(object);
}
