// The transform modifier datablock's class and console type.
#include "spk/spkXM_Base.h"

IMPLEMENT_CO_DATABLOCK(spkXM_BaseData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkXM_BaseData);
