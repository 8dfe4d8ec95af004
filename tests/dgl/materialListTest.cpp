// Tests of material lists: the embedded and ".dml" text forms, names without folders, the
// texture paths bound, and the ".dml" create function.
#include "dgl/materialList.h"

#include "core/memStream.h"
#include "core/stringTable.h"
#include "support/recordingMaterialList.h"
#include "textureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A null name becomes "<null>", since building a std::string from a null pointer is undefined.
std::vector<std::string> namesOf(const MaterialList& list) {
    std::vector<std::string> names;
    for (U32 i = 0; i < list.size(); ++i) {
        names.push_back(list.getMaterialName(i) ? list.getMaterialName(i) : "<null>");
    }
    return names;
}

} // namespace

TEST(MaterialList, TextFormReadsOneFileNameALineUntilAnEmptyLine) {
    struct Case {
        const char* name;
        std::string file;
        bool ok;
        std::vector<std::string> names;
    };
    // The row starting with byte 0 needs its explicit length, as the literal alone would end at
    // that byte; it gives an empty list and not a failure. In the others reading stops at the
    // first empty line, so third.png is not taken, and a \r before the line end is dropped.
    const Case cases[] = {
        {"first byte 0", std::string("\0rest", 5), true, {}},
        {"folders dropped, blank line ends",
         "art/skins/wood.png\r\nbare.jpg\n\nthird.png\n",
         true,
         {"wood.png", "bare.jpg"}},
        {"backslash folders, no final line end", "a\\b\\c.png\nd/e.png", true, {"c.png", "e.png"}},
        {"empty file", "", true, {}},
        {"first line empty", "\nlater.png\n", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.file;
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        std::unique_ptr<ResourceInstance> resource(constructMaterialList(stream));
        ASSERT_EQ(resource != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(namesOf(*static_cast<MaterialList*>(resource.get())), c.names);
        }
    }
}

TEST(MaterialList, EmbeddedFormReadsCountedNamesAndFallsBackToText) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<std::string> names;
    };
    // The embedded form is a version byte 1, a 4-byte count with the low byte first, then each
    // name as a length byte and its characters: \x10 announces the 16 of dir\sub\rock.png. That
    // literal is split because d is a hex digit and would join the escape. In the cut rows, 9
    // characters are announced but 5 follow, and the count has 2 of its 4 bytes. The last row
    // starts with x and is read as text.
    const Case cases[] = {
        {"version 1, two names",
         std::string("\1\2\0\0\0\x10"
                     "dir\\sub\\rock.png\4leaf",
                     27),
         true,
         {"rock.png", "leaf"}},
        {"empty name stops", std::string("\1\2\0\0\0\4leaf\0", 11), false, {"leaf"}},
        {"cut inside a name", std::string("\1\1\0\0\0\x09short", 11), false, {}},
        {"cut in the count", std::string("\1\1\0", 3), false, {}},
        {"text form", "x/first.png\nsecond.png\n", true, {"first.png", "second.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        MaterialList list;
        // This entry must be gone after reading, in the refused rows too. Names read before a
        // failure stay in the list, as leaf does.
        list.push("old");
        EXPECT_EQ(list.readFrom(stream), c.ok);
        EXPECT_EQ(namesOf(list), c.names);
    }
}

TEST(MaterialList, CopiesOwnTheirNames) {
    const char* names[] = {"one.png", nullptr, "three.png"};
    MaterialList list(3, names);
    list.textureKind = KindMesh;
    list.clamp = true;
    MaterialList copy(list);
    // The source lets go of its names before the copy is looked at, so a copy that shared them
    // would fail below.
    list.release();
    EXPECT_EQ(namesOf(copy), (std::vector<std::string>{"one.png", "<null>", "three.png"}));
    EXPECT_EQ(copy.textureKind, KindMesh);
    EXPECT_TRUE(copy.clamp);
    EXPECT_EQ(copy.push("four.png"), 3u);
}

TEST(MaterialList, TexturesBindFromTheBaseFolderWithTheListsKindAndClamp) {
    typedef RecordingMaterialList<MaterialList>::Bind Bind;
    // With "art/shapes/" in front, the 1020 characters become 1031 and pass the limit of 1023, so
    // this name is bound just in the two rows without a folder.
    const std::string longName(1020, 'x');
    const char* names[] = {"one.png", nullptr, "", "two.jpg", longName.c_str()};
    struct Case {
        const char* name;
        const char* baseFolder;
        std::vector<Bind> binds;
    };
    // The index is the position in the list, so two.jpg stays 3 though the two entries before it
    // are skipped. The 8 is the value of KindInterior.
    const Case cases[] = {
        {"folder",
         "art/shapes",
         {{0, "art/shapes/one.png", 8, true}, {3, "art/shapes/two.jpg", 8, true}}},
        {"no folder",
         nullptr,
         {{0, "one.png", 8, true}, {3, "two.jpg", 8, true}, {4, longName, 8, true}}},
        {"empty folder",
         "",
         {{0, "one.png", 8, true}, {3, "two.jpg", 8, true}, {4, longName, 8, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMaterialList<MaterialList> list;
        list.set(5, names);
        list.textureKind = KindInterior;
        list.clamp = true;
        EXPECT_TRUE(list.loadAll(c.baseFolder));
        EXPECT_EQ(list.binds, c.binds); // no name, an empty name, a path over 1023: no bind
        list.binds.clear();
        list.loadOne(5, c.baseFolder); // past the end
        EXPECT_TRUE(list.binds.empty());
    }
}

TEST_F(TextureTest, MaterialTexturesBindOnceWhenTheyKeepTheirBitmap) {
    addSolid("art/one.png", 8, 8, ColorI(0, 120, 0));
    addSolid("art/two.png", 4, 4, ColorI(0, 0, 90));
    struct Case {
        const char* name;
        TextureKind firstKind;
        TextureKind kindAfterSecondLoad; // a texture keeping its bitmap is not bound again
    };
    // The second load asks for KindMesh. A texture that dropped its bitmap is bound again and
    // takes that kind; one that kept its bitmap is left as it is, kind included.
    const Case cases[] = {
        {"bitmap dropped after upload", KindBitmap, KindMesh},
        {"bitmap kept", KindBitmapRetained, KindBitmapRetained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* names[] = {"one.png", nullptr, "two.png"};
        MaterialList list(3, names);
        ASSERT_EQ(list.handles.size(), 3u);
        list.textureKind = c.firstKind;
        EXPECT_TRUE(list.loadAll("art"));
        ASSERT_NE(list.handles[0].getEntry(), nullptr);
        EXPECT_EQ(list.handles[0].getEntry()->kind, c.firstKind);
        EXPECT_EQ(texel(list.handles[0].glName(), 1, 1).green, 120);
        EXPECT_TRUE(list.handles[1].isNull());
        EXPECT_EQ(texel(list.handles[2].glName(), 1, 1).blue, 90);

        list.textureKind = KindMesh;
        list.loadOne(0, "art");
        ASSERT_NE(list.handles[0].getEntry(), nullptr);
        EXPECT_EQ(list.handles[0].getEntry()->kind, c.kindAfterSecondLoad);

        MaterialList copy(list); // holds the same textures
        // The copy's handles must keep the textures alive by themselves once the first list has
        // let go of its own.
        list.release();
        EXPECT_TRUE(list.handles.empty());
        EXPECT_EQ(texel(copy.handles[2].glName(), 1, 1).blue, 90);
    }
}
