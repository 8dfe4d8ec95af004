// ActionMap: the script object that turns input events into script calls. A map holds
// bindings, each tying one key or control of one device, with a set of modifier pairs,
// either to a script function called with the control's value or to a pair of command texts
// (one evaluated on make, one on break). Active maps stand in "ActiveActionMapSet": the
// first member ("GlobalActionMap") sees every input event first, the others see what neither
// it nor the GUI canvas took, the most recently pushed first.
//
// A make that a binding takes records what the binding was in the process-wide break table,
// keyed by device and control, so the matching break runs that same binding whichever map
// is asked and whatever was rebound or popped since. The key names, modifier texts and device
// names of binding texts and saved maps are the static helpers (actionMapKeys.cpp).
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "platform/inputEvent.h"

#include <memory>

class Stream;

class ActionMap : public SimObject {
public:
    DECLARE_CONOBJECT(ActionMap, SimObject);

    enum NodeFlag : U32 {
        Ranged = 0x01,
        HasScale = 0x02,
        HasDeadZone = 0x04,
        Inverted = 0x08,
        BindCommand = 0x10,
    };

    // A binding text's parsed form ('shift-ctrl a').
    struct KeyDescriptor {
        U8 modifiers = 0; // normalised pairs
        U8 objType = 0;   // 10 for keys, else the named-key table's column
        U16 action = 0;   // key or control code
    };

    // A text the map owns; null when absent.
    struct TextFree {
        void operator()(char* text) const;
    };
    typedef std::unique_ptr<char, TextFree> OwnedText;

    struct Node {
        U32 modifiers = 0;
        U32 action = 0;
        U32 flags = 0;
        F32 deadZoneBegin = 0.0f;
        F32 deadZoneEnd = 0.0f;
        F32 scale = 1.0f;
        StringTableEntry function = nullptr;
        OwnedText makeCommand;
        OwnedText breakCommand;
    };

    struct DeviceMap {
        U32 deviceType = 0;
        U32 deviceInst = 0;
        Vector<Node> nodes; // in binding order
    };

    static constexpr U32 MaxBindingTextLength = 255;
    static constexpr U32 DeviceNameSize = 16;
    static constexpr U32 KeyNameSize = 64;

    ActionMap() = default;
    ~ActionMap() override;

    bool onAdd() override;
    static void registerFields();

    // ---- Binding (the script methods' work) ----
    // argv and argc from the device on: device, descriptor, [flags, [dead zone], [scale],]
    // function.
    bool processBind(S32 argc, const char** argv);
    bool processBindCmd(const char* device, const char* descriptor, const char* makeCommand,
                        const char* breakCommand);
    // Silent when the device or the descriptor is not understood.
    void unbind(const char* device, const char* descriptor);

    // ---- Queries ----
    // The node a make of these would run (anykey included, no retry); null when none.
    const Node* findNode(U32 deviceType, U32 deviceInst, U32 modifiers, U32 code) const;
    // The node named by a device and a binding text; null when either is not understood.
    const Node* findBinding(const char* device, const char* descriptor) const;
    // "device\tmodifiers key" of the first function binding calling the function (case
    // ignored); false when none.
    bool describeBinding(const char* function, char* buffer, U32 size) const;
    const Vector<std::unique_ptr<DeviceMap>>& deviceMaps() const { return mDeviceMaps; }
    StringTableEntry lastKey() const { return mLastKey; }

    // ---- Input ----
    bool processAction(const InputEvent& event);
    // The first active map only; actionMapsEnabled does not apply.
    static bool handleEventGlobal(const InputEvent& event);
    // The other active maps, the most recently pushed first.
    static bool handleEvent(const InputEvent& event);
    // Installs both as the application object's input routes.
    static void installEventHandlers();
    static void setActionMapsEnabled(bool enabled) { smActionMapsEnabled = enabled; }
    // The break table: clears every entry (for tests and teardown).
    static void clearBreakTable();
    static U32 breakTableSize();

    // ---- Stacking ----
    void push();
    void pop();
    void replaceAllOthers();
    void restoreAllOthers();
    bool isActive();

    // ---- Saving (actionMapSave.cpp) ----
    // Writes the map as script into the file (appending when asked); without a file name
    // each binding line is logged instead. False when the file cannot be written.
    bool save(const char* fileName, bool append);

    // ---- Names of devices, keys and modifiers (actionMapKeys.cpp) ----
    static bool getDeviceTypeAndInstance(const char* name, U32& deviceType, U32& deviceInst);
    static bool getDeviceName(U32 deviceType, U32 deviceInst, char* buffer);
    static bool parseKeyDescriptor(KeyDescriptor& descriptor, const char* text);
    static bool getKeyString(U32 code, char* buffer);
    static const char* getModifierString(U32 modifiers);
    // A new memoryAlloc text (the caller frees it): modifiers and key name of the event's
    // objInst; empty when the key has no name.
    static char* getEventKeyText(const InputEvent& event);
    // Printable for bindings: 0x21..0x7E, 0x91, 0x92 and 0xA0..0xFF.
    static bool isBindableCharacter(U8 c);

private:
    struct BreakEntry {
        U32 deviceType = 0;
        U32 deviceInst = 0;
        U32 objInst = 0;
        StringTableEntry function = nullptr;
        OwnedText breakCommand;
        U32 flags = 0;
        F32 deadZoneBegin = 0.0f;
        F32 deadZoneEnd = 0.0f;
        F32 scale = 1.0f;
    };

    // What follows the device and the descriptor in a bind.
    struct BindItems {
        U32 flags = 0;
        F32 deadZoneBegin = 0.0f;
        F32 deadZoneEnd = 0.0f;
        F32 scale = 1.0f;
        const char* function = nullptr;
    };

    static bool readBindItems(S32 argc, const char** argv, BindItems& items);
    DeviceMap* findDeviceMap(U32 deviceType, U32 deviceInst) const;
    Node* findOrCreateNode(U32 deviceType, U32 deviceInst, const KeyDescriptor& descriptor);
    const Node* findNodeWithRetry(const InputEvent& event, U32 code) const;
    bool processMake(const InputEvent& event);
    bool processMove(const InputEvent& event);
    void enterBreakEvent(const InputEvent& event, const Node& node);
    static bool checkBreakTable(const InputEvent& event);
    static void runFunction(StringTableEntry function, F32 value);

    // actionMapSave.cpp
    void writeBindings(Stream* stream) const;
    void writeNode(Stream* stream, const char* mapName, const DeviceMap& map,
                   const Node& node) const;

    Vector<std::unique_ptr<DeviceMap>> mDeviceMaps;
    StringTableEntry mLastKey = nullptr;
    bool mReplacedOthers = false;

    static Vector<BreakEntry> smBreakTable;
    static bool smActionMapsEnabled;
};
