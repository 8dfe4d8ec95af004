// The library's entry points: the tables they accept and the answers of the instance
// entries without an instance or without plug-in data.
#include "npapi.h"
#include "testBrowser.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// These tests call the plug-in library's exported functions, and the entries in the table it
// fills, without a working instance behind them. NP_GetEntryPoints has to succeed first, because
// the instance entries are reached only through the table it fills. NP_Initialize is tried with
// browser tables of different versions and sizes and is followed by NP_Shutdown. The last test
// separates a null instance from one that has no plug-in data, since the two get different
// answers.
TEST(PluginEntry, LibraryExportsOnlyTheEntryPoints) {
    void* library = dlopen(PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown",
                             "NP_GetMIMEDescription"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    EXPECT_EQ(dlsym(library, "createPluginScriptObject"), nullptr);
    using Description = const char* (*)();
    auto description = reinterpret_cast<Description>(dlsym(library, "NP_GetMIMEDescription"));
    // The text is MIME type, file extension and description, split by colons. It lives in the
    // library, so it has to be compared before dlclose.
    EXPECT_STREQ(description(), "model/vrml:.wrl:Moonquill Browser plugin");
    dlclose(library);
}

TEST(PluginEntry, GetEntryPointsChecksTheTableSize) {
    EXPECT_EQ(NP_GetEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    NPPluginFuncs small = {};
    // One byte below the smallest accepted size, to pin the boundary.
    small.size = MinPluginFuncsSize - 1;
    EXPECT_EQ(NP_GetEntryPoints(&small), NPERR_INVALID_FUNCTABLE_ERROR);
    // A refused table is left as it was: newp is still the null it started with.
    EXPECT_EQ(small.newp, nullptr);

    NPPluginFuncs funcs = {};
    funcs.size = sizeof funcs;
    // Set to something other than null beforehand, so the check below shows that the call clears
    // it.
    funcs.javaClass = &funcs;
    ASSERT_EQ(NP_GetEntryPoints(&funcs), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.version, 16);
    EXPECT_EQ(funcs.javaClass, nullptr);
    const void* entries[] = {
        reinterpret_cast<void*>(funcs.newp),       reinterpret_cast<void*>(funcs.destroy),
        reinterpret_cast<void*>(funcs.setwindow),  reinterpret_cast<void*>(funcs.newstream),
        reinterpret_cast<void*>(funcs.destroystream), reinterpret_cast<void*>(funcs.asfile),
        reinterpret_cast<void*>(funcs.writeready), reinterpret_cast<void*>(funcs.write),
        reinterpret_cast<void*>(funcs.print),      reinterpret_cast<void*>(funcs.event),
        reinterpret_cast<void*>(funcs.urlnotify),  reinterpret_cast<void*>(funcs.getvalue),
        reinterpret_cast<void*>(funcs.setvalue),
    };
    for (const void* entry : entries) {
        EXPECT_NE(entry, nullptr);
    }
}

TEST(PluginEntry, InitializeChecksVersionThenSize) {
    struct Case { const char* name; U16 version; U32 size; NPError answer; };
    // The high byte of the version is the major number: 0x0100 | 19 is major 1, minor 19. The
    // second row is wrong in both version and size, and its answer shows that the version is
    // checked first. Version 9 has major 0, so that row fails on its table instead.
    const Case cases[] = {
        {"major version 1", 0x0100 | 19, sizeof(NPNetscapeFuncs), NPERR_INCOMPATIBLE_VERSION_ERROR},
        {"major 1 and small", 0x0100, 8, NPERR_INCOMPATIBLE_VERSION_ERROR},
        {"one byte short", 19, MinNetscapeFuncsSize - 1, NPERR_INVALID_FUNCTABLE_ERROR},
        {"old browser", 9, 100, NPERR_INVALID_FUNCTABLE_ERROR},
        {"just large enough", 19, MinNetscapeFuncsSize, NPERR_NO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local copy, so the changed version and size do not carry over to the next row.
        NPNetscapeFuncs funcs = testBrowser().funcs();
        funcs.version = c.version;
        funcs.size = static_cast<U16>(c.size);
        EXPECT_EQ(NP_Initialize(&funcs), c.answer);
    }
    EXPECT_EQ(NP_Initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    // The last row was accepted, so the library is initialized here and is shut down again.
    EXPECT_EQ(NP_Shutdown(), NPERR_NO_ERROR);
}

TEST(PluginEntry, InstanceEntriesWithoutInstanceOrData) {
    NPPluginFuncs f = {};
    f.size = sizeof f;
    ASSERT_EQ(NP_GetEntryPoints(&f), NPERR_NO_ERROR);
    // Value-initialized, so pdata is null: an instance the browser knows but the plug-in has
    // nothing for.
    NPP_t empty = {};
    NPWindow window = {};
    NPStream stream = {};
    U16 type = 1;
    const char* text = nullptr;
    char byte = 0;

    // With a null instance the entries answer 2, except event, which answers 0. With the empty
    // one, setwindow, newstream, write and getvalue answer 1, while destroy, destroystream and
    // setvalue answer 0.
    EXPECT_EQ(f.newp("model/vrml", nullptr, 1, 0, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(f.destroy(nullptr, nullptr), 2);
    EXPECT_EQ(f.destroy(&empty, nullptr), 0);
    EXPECT_EQ(f.setwindow(nullptr, &window), 2);
    EXPECT_EQ(f.setwindow(&empty, &window), 1);
    EXPECT_EQ(f.newstream(nullptr, "model/vrml", &stream, 0, &type), 2);
    EXPECT_EQ(f.newstream(&empty, "model/vrml", &stream, 0, &type), 1);
    EXPECT_EQ(f.destroystream(nullptr, &stream, 0), 2);
    EXPECT_EQ(f.destroystream(&empty, &stream, 0), 0);
    EXPECT_EQ(f.writeready(nullptr, &stream), 2);
    // The same amount that an instance with plug-in data offers.
    EXPECT_EQ(f.writeready(&empty, &stream), 268435455);
    EXPECT_EQ(f.write(nullptr, &stream, 0, 1, &byte), 2);
    EXPECT_EQ(f.write(&empty, &stream, 0, 1, &byte), 1);
    EXPECT_EQ(f.event(nullptr, nullptr), 0);
    EXPECT_EQ(f.getvalue(nullptr, NPPVpluginNameString, &text), 2);
    EXPECT_EQ(f.getvalue(&empty, NPPVpluginNameString, &text), 1);
    EXPECT_EQ(f.setvalue(nullptr, 0, nullptr), 2);
    EXPECT_EQ(f.setvalue(&empty, 0, nullptr), 0);
    // These three return nothing; the check is that they come back at all without plug-in data.
    f.asfile(&empty, &stream, "x.wrl");
    f.urlnotify(&empty, "http://a/", 0, nullptr);
    f.print(&empty, nullptr);
    // Both refused newstream calls left the stream type alone.
    EXPECT_EQ(type, 1);
}
