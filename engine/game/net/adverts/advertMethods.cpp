// The script methods of the advert screens.
#include "console/consoleFunctions.h"
#include "game/net/adverts/dfTextureAdvert.h"

// Answers script about advert screens: the general screen's title is empty, while the
// engine-filled one reads its name and link from its cell and passes selection on.
ConsoleMethod(AdvertTextureAdvert, getTitle, const char*, 2, 2, "obj.getTitle()") {
    return "";
}

ConsoleMethod(DFTextureAdvert, getDFObjectName, const char*, 2, 2, "obj.getDFObjectName()") {
    return object->cell().getObjectName();
}

ConsoleMethod(DFTextureAdvert, getURL, const char*, 2, 2, "obj.getURL()") {
    return object->cell().getLinkURL();
}

ConsoleMethod(DFTextureAdvert, onSelect, void, 2, 2, "obj.onSelect()") {
    object->onSelect();
}
