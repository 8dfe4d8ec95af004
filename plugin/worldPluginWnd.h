// CWorldPluginWnd: the 3-D world layer of the plug-in window. It hosts the 3-D browser
// control, hands it the document's address and URL notifications, and bridges page
// scripting to the control's dispatch calls.
#pragma once

#include "pluginWnd.h"
#include "worldControl.h"
#include "worldControlTable.h"

#include <memory>

class CWorldPluginWnd : public CPluginWnd {
public:
    explicit CWorldPluginWnd(NPP instance);
    ~CWorldPluginWnd() override;

    bool hostControl(const NPWindow& window) override;
    void unhostControl() override;
    bool hasMethod(NPIdentifier name) override;
    bool hasProperty(NPIdentifier name) override;
    bool getProperty(NPIdentifier name, NPVariant* result) override;
    bool setProperty(NPIdentifier name, const NPVariant* value) override;
    bool invoke(NPIdentifier name, const NPVariant* args, U32 count, NPVariant* result) override;
    NPError onNewStream(const char* mimeType, NPStream* stream, NPBool seekable,
                        U16* streamType) override;
    S32 onWrite(NPStream* stream, S32 offset, S32 length, void* buffer) override;
    void onUrlNotify(const char* url, NPReason reason, void* notifyData) override;
    NPError resizeControl(const NPWindow& window) override;

    CWorldControl* control() const { return mControl.get(); }

    // The number of "SetMQBrowserURL", registered at every instance creation.
    static U32 urlMessage();

private:
    // Index in the property or method table, or -1 (also for the empty identifier).
    S32 propertyIndex(NPIdentifier name) const;
    S32 methodIndex(NPIdentifier name) const;
    bool callMethod(U32 index, const NPVariant* args, U32 count, NPVariant* result);

    std::unique_ptr<CWorldControl> mControl;
    NPIdentifier mPropertyIds[WorldControlTable::PropertyCount] = {};
    NPIdentifier mMethodIds[WorldControlTable::MethodCount] = {};
};
