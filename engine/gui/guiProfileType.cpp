// The console type "GuiProfile": a field holding one profile reference. Each assignment
// releases the reference of the value before and takes one on the new value.
#include "gui/guiControlProfile.h"

#include "console/consoleBaseType.h"
#include "console/simObjectPtr.h"
#include "console/sim.h"
#include "core/log.h"
#include "platform/platformString.h"

// Converts between script text and a counted profile pointer. Setting resolves the text to a
// profile, falling back to the default one, and moves the reference count from the old holder to
// the new. Reading turns the pointer back into a name, or a number when the profile has no name.
// The variable below starts at -1, and its address goes to the base constructor through the single
// instance at the end.
S32 TypeGuiProfile = -1;

namespace {

typedef SimObjectPtr<GuiControlProfile> ProfileRef;

GuiControlProfile* findProfile(const char* name) {
    // The cast gives null both when the lookup finds nothing and when it finds an object of
    // another class, so callers treat the two alike.
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
}

// The named profile, else the default one with an error, else none with a second error.
GuiControlProfile* resolveProfile(S32 argc, const char** argv) {
    // An argument count other than 1 is handled as an empty name: the lookup is skipped and the
    // error and fallback follow.
    const char* name = argc == 1 ? argv[0] : "";
    if (GuiControlProfile* profile = argc == 1 ? findProfile(name) : nullptr) {
        return profile;
    }
    Con::logErrorIn(Con::LogSystem::Script,
                    "GuiControlProfile: requested gui profile (%s) does not exist.", name);
    if (GuiControlProfile* fallback = findProfile("GuiDefaultProfile")) {
        return fallback;
    }
    Con::logErrorIn(Con::LogSystem::Script,
                    "GuiControlProfile: unable to find specified profile (%s) and "
                    "GuiDefaultProfile does not exist!",
                    name);
    return nullptr;
}

class GuiProfileType : public ConsoleBaseType {
public:
    GuiProfileType() : ConsoleBaseType(sizeof(ProfileRef), &TypeGuiProfile, "TypeGuiProfile") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        ProfileRef& stored = *static_cast<ProfileRef*>(data);
        GuiControlProfile* profile = resolveProfile(argc, argv);
        // Assigning the profile already held, or none over none, leaves the counts alone instead
        // of dropping a reference and retaking it.
        if (profile == stored.getObject()) {
            return;
        }
        if (GuiControlProfile* old = stored.getObject()) {
            old->decRefCount();
        }
        stored = profile;
        if (profile) {
            profile->incRefCount();
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const GuiControlProfile* profile = static_cast<ProfileRef*>(data)->getObject();
        if (!profile) {
            mText[0] = '\0';
        } else if (StringTableEntry name = profile->getObjectName()) {
            formatBuffer(mText, sizeof(mText), "%s", name);
        } else {
            formatBuffer(mText, sizeof(mText), "%u", profile->getId());
        }
        return mText;
    }
    const char* getTypeClassName() override { return "GuiProfile"; }

private:
    // One buffer serves all reads through this object, so a returned text holds only until the
    // next getData.
    char mText[256] = "";
};

GuiProfileType gGuiProfileType;

} // namespace
