// Fuzz target: what a page hands the plug-in: script calls on the page object (property
// reads and writes, method calls with any number of values of any kind, strings of any
// bytes), document addresses, URL notifications and the addresses the control asks to
// open. The input is a list of operations, each a byte choosing it, a byte choosing the
// name, then its values (a kind byte and the value's bytes; a string is a length byte and
// its bytes).
// Seeds: calls the tests make (loadURL, setViewpointByValue, property writes, a launch).
#include "fuzzSeeds.h"
#include "sysString.h"
#include "testBrowser.h"
#include "worldControlTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace WorldControlTable;

// Properties come first, then methods, then the unknown name. Changing either table's size or
// order changes which name a stored input's byte selects.
constexpr U32 NameChoices = PropertyCount + MethodCount + 1; // the last is an unknown name
// Bounds both the arguments of one call and the strings reserved for it.
constexpr U32 MaxValues = 10;

// These numbers are the input format, so renumbering them changes what stored inputs do. Count is
// the modulus for the operation byte and is never selected.
enum class Operation : U8 {
    GetProperty = 0,
    SetProperty = 1,
    Invoke = 2,
    NewStream = 3,
    UrlNotify = 4,
    Launch = 5,
    Count = 6,
};

// Reads the input front to back; past its end every read gives zeros.
class InputReader {
public:
    // Keeps the pointer without copying, so the data must outlive the reader.
    InputReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool done() const { return mAt >= mSize; }
    U8 byte() { return mAt < mSize ? mData[mAt++] : 0; }
    // Clears the target first, so a value cut off by the end of the input keeps the bytes it got
    // and has zeros for the rest.
    void bytes(void* out, size_t count) {
        std::memset(out, 0, count);
        const size_t available = mAt < mSize ? std::min(count, mSize - mAt) : 0;
        std::memcpy(out, mData + mAt, available);
        mAt += available;
    }
    std::string text() {
        std::string value(byte(), '\0');
        const size_t available = mAt < mSize ? std::min(value.size(), mSize - mAt) : 0;
        // A string shrinks to what is left instead of being padded: a length byte of 200 with 3
        // bytes remaining gives 3 characters.
        value.resize(available);
        bytes(&value[0], available);
        return value;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

const char* nameOf(U32 choice) {
    if (choice < PropertyCount) {
        return properties[choice].name;
    }
    if (choice < PropertyCount + MethodCount) {
        return methods[choice - PropertyCount].name;
    }
    return "noSuchName";
}

// One page value; strings keep their bytes in texts, which outlive the call.
NPVariant readValue(InputReader& input, std::vector<std::string>& texts) {
    NPVariant value = {};
    // Every byte maps to one of seven kinds, for example 9 to kind 2. Seeds store the enumerator
    // itself, which the modulo leaves unchanged.
    value.type = static_cast<NPVariantType>(input.byte() % 7);
    switch (value.type) {
    case NPVariantType::Bool:
        value.value.boolValue = input.byte() & 1;
        break;
    case NPVariantType::Int32:
        input.bytes(&value.value.intValue, sizeof value.value.intValue);
        break;
    case NPVariantType::Double:
        input.bytes(&value.value.doubleValue, sizeof value.value.doubleValue);
        break;
    case NPVariantType::String:
        texts.push_back(input.text());
        // The variant points into the string held by texts and carries its length, so zero bytes
        // inside the string count.
        value.value.stringValue = {texts.back().data(), static_cast<U32>(texts.back().size())};
        break;
    default:
        break; // void, null, and an object the bridge never looks into
    }
    return value;
}

void runOperation(InputReader& input, NPPluginFuncs& plugin, NPP_t& instance, NPObject* object,
                  WindowHandle browserWindow) {
    const Operation operation = static_cast<Operation>(input.byte() % U8(Operation::Count));
    // The name byte is read for every operation, even those that use no name, so op() must write
    // it every time.
    const NPIdentifier name = testBrowser().id(nameOf(input.byte() % NameChoices));
    std::vector<std::string> texts;
    // Must cover every string one call can add. If the vector grew, short strings stored inside
    // their objects would move and leave earlier variants pointing at freed memory.
    texts.reserve(MaxValues);
    NPVariant result = {};
    switch (operation) {
    case Operation::GetProperty:
        object->_class->getProperty(object, name, &result);
        break;
    case Operation::SetProperty: {
        const NPVariant value = readValue(input, texts);
        object->_class->setProperty(object, name, &value);
        break;
    }
    case Operation::Invoke: {
        // Gives 0 to 10 arguments; a byte of 11 wraps to 0.
        std::vector<NPVariant> args(input.byte() % (MaxValues + 1));
        for (NPVariant& arg : args) {
            arg = readValue(input, texts);
        }
        object->_class->invoke(object, name, args.data(), static_cast<U32>(args.size()),
                               &result);
        break;
    }
    case Operation::NewStream: {
        const std::string url = input.text();
        NPStream stream = {};
        stream.url = url.c_str();
        U16 type = 1;
        plugin.newstream(&instance, "model/vrml", &stream, 0, &type);
        // Delivers posted messages while url and stream are still in scope, and before the next
        // operation starts.
        WindowSystem::dispatchPostedMessages();
        break;
    }
    case Operation::UrlNotify: {
        const std::string url = input.text();
        // Any byte is passed as the reason, including values that NPReason does not name.
        plugin.urlnotify(&instance, url.c_str(), static_cast<NPReason>(input.byte()), nullptr);
        break;
    }
    case Operation::Launch: {
        const std::string url = input.text();
        SysChar* text = allocSysString(url.data(), static_cast<U32>(url.size()));
        // Sent to the browser's window, not to the plug-in, with the string's pointer carried as
        // an integer.
        WindowSystem::sendMessage(browserWindow, WindowSystem::registerWindowMessage("VURudero LaunchWebpage2D"), 0,
                                  reinterpret_cast<intptr_t>(text));
        break;
    }
    case Operation::Count:
        break;
    }
    // The result starts out empty, so this also holds for operations that never fill it.
    testBrowser().freeVariant(result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NPPluginFuncs plugin;
    if (!startPluginLibrary(plugin)) {
        return 0;
    }
    // Declared before the window is created from its address, and still alive when that window is
    // destroyed below.
    BrowserWindow browser;
    const WindowHandle browserWindow = WindowSystem::createWindow(&browser, 0, 0, {0, 0, 64, 64});
    NPP_t instance = {};
    NPWindow window = {reinterpret_cast<void*>(uintptr_t{browserWindow}), 0, 0, 64, 64};
    NPObject* object = nullptr;
    // Each step runs only if the one before it succeeded, and operations run only with an object
    // in hand.
    if (plugin.newp("model/vrml", &instance, 1, 0, nullptr, nullptr, nullptr) == 0 &&
        plugin.setwindow(&instance, &window) == 0 &&
        plugin.getvalue(&instance, NPPVpluginScriptableNPObject, &object) == 0 && object) {
        InputReader input(data, size);
        // Ends for any input, since each operation takes at least its first byte while bytes
        // remain.
        while (!input.done()) {
            runOperation(input, plugin, instance, object, browserWindow);
        }
        // Gives back the reference that getvalue handed out, before the instance is destroyed.
        testBrowser().funcs().releaseobject(object);
    }
    plugin.destroy(&instance, nullptr);
    WindowSystem::destroyWindow(browserWindow);
    return 0;
}

namespace {

// Encoders of the seeds' operations.
std::string text(const std::string& value) {
    // The inverse of InputReader::text. The length has one byte, so a value may have at most 255
    // characters; the excess of a longer one would be read as further input.
    return std::string(1, static_cast<char>(value.size())) + value;
}

std::string op(Operation operation, U32 nameChoice) {
    return {static_cast<char>(operation), static_cast<char>(nameChoice)};
}

std::string stringArg(const std::string& value) {
    return std::string(1, static_cast<char>(NPVariantType::String)) + text(value);
}

std::string doubleArg(double value) {
    std::string bytes(1 + sizeof value, '\0');
    bytes[0] = static_cast<char>(NPVariantType::Double);
    // Copied in the machine's own byte order, which is how InputReader::bytes reads it back.
    std::memcpy(&bytes[1], &value, sizeof value);
    return bytes;
}

std::string intArg(S32 value) {
    std::string bytes(1 + sizeof value, '\0');
    bytes[0] = static_cast<char>(NPVariantType::Int32);
    std::memcpy(&bytes[1], &value, sizeof value);
    return bytes;
}

U32 methodChoice(U32 index) {
    // nameOf subtracts PropertyCount again, so index is a position in the methods table.
    return PropertyCount + index;
}

} // namespace

FUZZ_SEEDS(seeds) {
    // The byte after the name is the argument count, and it must match the values that follow. The
    // 8 is a table position, so reordering the methods would aim this seed at another one.
    seeds.add("loadURL", op(Operation::Invoke, methodChoice(8)) + '\2' +
                             stringArg("http://worlds.example/a.wrl") + stringArg("_self"));
    // The escape is octal: 8 arguments, made of seven doubles from 0.0 to 3.0 and the integer
    // added below.
    std::string viewpoint = op(Operation::Invoke, methodChoice(42)) + '\10';
    for (int i = 0; i < 7; ++i) {
        viewpoint += doubleArg(i * 0.5);
    }
    seeds.add("setViewpointByValue", viewpoint + intArg(3));
    seeds.add("properties", op(Operation::SetProperty, 5) + doubleArg(1.5) +
                                op(Operation::SetProperty, 4) + intArg(0x12345) +
                                op(Operation::GetProperty, 15) + op(Operation::GetProperty, 0));
    // The name byte is 0 and unused in these three operations. The '\1' after the second address
    // is the notification's reason byte.
    seeds.add("stream-and-launch",
              op(Operation::NewStream, 0) + text("http://worlds.example/caf\xc3\xa9.wrl") +
                  op(Operation::UrlNotify, 0) + text("http://worlds.example/b.wrl") + '\1' +
                  op(Operation::Launch, 0) + text("https://www.example.com/"));
}
