// The two tick lists, made on first use and kept for the whole run.
#include "game/tickList.h"

TickList& TickList::server() {
    static TickList* list = new TickList;
    return *list;
}

TickList& TickList::client() {
    static TickList* list = new TickList;
    return *list;
}
