// ExtrudedPolyList::drawContacts through the GL entry table.
#include "collision/extrudedPolyList.h"

#include "platform/glEntryTable.h"

// Draws the contacts recorded by a collector as separate yellow segments, two vertices per record,
// each as long as its stored normal, and draws nothing while no contact list is attached.
void ExtrudedPolyList::drawContacts() const {
    if (!mContactList) {
        return;
    }
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    for (S32 i = 0; i < mContactList->count; ++i) {
        const Collision& contact = mContactList->records[i];
        const Point3F end = contact.point + contact.normal;
        glVertex3f(contact.point.x, contact.point.y, contact.point.z);
        glVertex3f(end.x, end.y, end.z);
    }
    glEnd();
}
