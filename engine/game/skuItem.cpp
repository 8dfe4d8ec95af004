// SkuItem: its fields, texture names and catalogue row.
#include "game/skuItem.h"

#include "console/consoleTypes.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "game/skuManager.h"
#include "platform/platformString.h"

// Holds the data side of one catalogue entry. Script fills the plain fields by name through the
// table registerFields builds, while texture names arrive as one text through setTextureNames,
// which also records this item as their owner in the SkuManager. joinTextureNames turns them back
// into text, for script and for the last column of dumpRow.
IMPLEMENT_CONOBJECT(SkuItem);

// String fields start as the interned empty string, not null, so an unfilled field can be printed
// or compared by pointer at once.
SkuItem::SkuItem()
    : mSkuType(gInternedEmpty), mMeshName(gInternedEmpty), mDrwrName(gInternedEmpty),
      mGender(gInternedEmpty), mBrand(gInternedEmpty), mStores(gInternedEmpty),
      mDescShrt(gInternedEmpty), mAuthor(gInternedEmpty) {}

void SkuItem::registerFields() {
    Parent::registerFields();
    declareScalarField("skuNumber", TypeS32, Offset(mSkuNumber, SkuItem));
    declareScalarField("skuType", TypeString, Offset(mSkuType, SkuItem));
    declareScalarField("meshName", TypeString, Offset(mMeshName, SkuItem));
    declareScalarField("drwrName", TypeString, Offset(mDrwrName, SkuItem));
    declareScalarField("gender", TypeString, Offset(mGender, SkuItem));
    declareScalarField("brand", TypeString, Offset(mBrand, SkuItem));
    declareScalarField("stores", TypeString, Offset(mStores, SkuItem));
    declareScalarField("rspk", TypeS32, Offset(mRspk, SkuItem));
    declareScalarField("price", TypeS32, Offset(mPrice, SkuItem));
    declareScalarField("qtyMfr", TypeS32, Offset(mQtyMfr, SkuItem));
    declareScalarField("bornWith", TypeBool, Offset(mBornWith, SkuItem));
    declareScalarField("descShrt", TypeString, Offset(mDescShrt, SkuItem));
    declareScalarField("rolesMask", TypeU32, Offset(mRolesMask, SkuItem));
    declareScalarField("author", TypeString, Offset(mAuthor, SkuItem));
}

void SkuItem::setTextureNames(const char* text) {
    explodeStringToStringVector(mTextureNames, text, ' ', false);
    SkuManager* manager = SkuManager::instance();
    for (StringTableEntry name : mTextureNames) {
        // Ownership is stored by number, so mSkuNumber must be set before the texture names; a
        // later change of number leaves the map on the old one.
        manager->setTextureOwner(name, mSkuNumber);
    }
}

const char* SkuItem::joinTextureNames() const {
    // One byte for the terminator plus each name and a separator: "a" and "bc" give 1 + 2 + 3 = 6,
    // one more than "a bc" needs.
    U32 size = 1;
    for (StringTableEntry name : mTextureNames) {
        size += stringLength(name) + 1;
    }
    char* text = Con::allocReturnString(size);
    U32 length = 0;
    // With no names the loop below writes nothing, so this makes the result an empty string.
    text[0] = '\0';
    for (U32 i = 0; i < mTextureNames.size(); ++i) {
        const S32 written =
            formatBuffer(text + length, size - length, i ? " %s" : "%s", mTextureNames[i]);
        length += written > 0 ? U32(written) : 0;
    }
    return text;
}

void SkuItem::dumpRow() const {
    // The eleven columns must stay in the order of the heads that logHeads prints. A roles mask of
    // 5 shows as 0x00000005.
    Con::logMessage(Con::LevelInfo, Con::LogSystem::Wardrobe,
                    "|%1d|%1s|%1s|%1s|%1s|%1s|%1d|%1d|0x%.8x|%1s|%1s|", mSkuNumber, mDescShrt,
                    mDrwrName, mGender, mBrand, mStores, mPrice, mBornWith ? 1 : 0, mRolesMask,
                    mMeshName, joinTextureNames());
}
