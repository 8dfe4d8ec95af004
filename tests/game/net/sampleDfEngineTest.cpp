// The sample world's advertising engine, the library the program loads in place of the
// outside engine, driven through its export as the binding drives it: adverts served from
// its root folder by name (ignoring case), their links, the default advert, a fresh served
// file for every object, a refused version, and the analytics it writes to its user folder.
#include "game/net/dfEngine.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>

namespace {

// Loads the sample engine from its library and checks the files it serves, the requests it refuses
// and the analytics text it writes. The fixture lays out a root folder with one advert and its
// link, and creates the engine; each test calls init itself, so it can first add files or try
// another version. After that, createObject gives an object to query and report on, and
// destroyObject hands it back to the engine. TearDown releases the engine.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps just the low byte of each unit, which is enough for plain ASCII paths but would garble
// other text.
std::string narrow(const char16_t* wide) {
    std::string text;
    for (; *wide; ++wide) {
        text.push_back(char(*wide));
    }
    return text;
}

std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

DFEngine* newSampleEngine() {
    // RTLD_NODELETE keeps the library mapped for the rest of the program, so any static state in
    // it would carry over from one test to the next. A missing library or export gives null, which
    // SetUp reports.
    void* library = dlopen(SAMPLE_DF_ENGINE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    void* entry = library ? dlsym(library, "CreateDFEngine") : nullptr;
    return entry ? reinterpret_cast<CreateDFEngineFunction>(entry)() : nullptr;
}

std::string texturePath(DFEngineObject* object) {
    char16_t buffer[1024] = {};
    // A negative result is a failure, and the buffer is then not read.
    return object->getTexturePath(buffer, 1024) >= 0 ? narrow(buffer) : "";
}

class SampleDfEngineTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = wide(mFolder.path() + "/dc/df/root");
        mUser = wide(mFolder.path() + "/user/dc/df/user");
        mFolder.write("dc/df/root/Billboard.png", "billboard picture");
        // The second line is there to show that only the first one becomes the advert's link.
        mFolder.write("dc/df/root/Billboard.url", "https://sample.invalid/billboard\nignored\n");
        engine = newSampleEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the engine may be null
        // here.
        if (engine) {
            engine->release();
        }
    }
    S32 init(U32 version = DFEngine::Version) {
        DFInitRecord record;
        // The record holds bare pointers into the fixture's strings, which stay alive until after
        // TearDown has released the engine.
        record.rootFolder = mRoot.c_str();
        record.userFolder = mUser.c_str();
        return engine->init(version, record);
    }
    std::string analytics() const {
        return fileText(mFolder.file("user/dc/df/user/analytics.log"));
    }

    TempDir mFolder;
    std::u16string mRoot;
    std::u16string mUser;
    DFEngine* engine = nullptr;
};

} // namespace

TEST_F(SampleDfEngineTest, ServesEachAdvertByNameAndTheDefaultForOthers) {
    mFolder.write("dc/df/root/default.png", "default picture");
    ASSERT_GE(init(), 0);
    struct Case {
        const char* name;
        const char* picture;
        S32 isDefault;
        const char* url;
    };
    // The first two names differ only in case and must reach the same picture. Poster has no file,
    // so it gets default.png, is marked as the default and has no link.
    const Case cases[] = {
        {"Billboard", "billboard picture", 0, "https://sample.invalid/billboard"},
        {"billBOARD", "billboard picture", 0, "https://sample.invalid/billboard"},
        {"Poster", "default picture", 1, ""},
    };
    std::vector<std::string> served;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DFEngineObject* object = nullptr;
        ASSERT_GE(engine->createObject(c.name, object), 0);
        ASSERT_NE(object, nullptr);
        DFObjectInfo info;
        ASSERT_GE(object->getInfo(info), 0);
        EXPECT_EQ(info.isDefault, c.isDefault);
        EXPECT_EQ(info.url, c.url);
        EXPECT_FALSE(object->isNotTexture());
        EXPECT_EQ(object->textureSource(), 1);
        const std::string path = texturePath(object);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // path begins with the served folder.
        EXPECT_EQ(path.rfind(mFolder.path() + "/dc/df/served/", 0), 0u) << path;
        EXPECT_EQ(fileText(path), c.picture);
        served.push_back(path);
        engine->destroyObject(object);
    }
    EXPECT_NE(served[0], served[1]) << "every object loads a file the program has not seen";
    // Eight units cannot hold the path, since "/dc/df/served/" alone takes 14, so the call must
    // report failure.
    char16_t tooSmall[8] = {};
    DFEngineObject* object = nullptr;
    ASSERT_GE(engine->createObject("Billboard", object), 0);
    EXPECT_LT(object->getTexturePath(tooSmall, 8), 0);
    engine->destroyObject(object);
}

TEST_F(SampleDfEngineTest, RefusesWhatItCannotServe) {
    EXPECT_LT(init(DFEngine::Version + 1), 0) << "another version";
    // The same engine is used again, so a refused version must not spoil a later init with the
    // right one.
    ASSERT_GE(init(), 0);
    // This test writes no default.png, so an unknown name has nothing to fall back on. The last
    // name, joined to the root folder as a path, would lead to the real Billboard picture, yet it
    // must be refused.
    for (const char* name : {"Poster", "", "../root/Billboard"}) {
        SCOPED_TRACE(name);
        // The pointer starts as a non-null marker that is never followed, so finding null
        // afterwards proves that createObject cleared it on failure.
        DFEngineObject* object = reinterpret_cast<DFEngineObject*>(this);
        EXPECT_LT(engine->createObject(name, object), 0) << "no default advert to serve";
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_LT(engine->startZone(""), 0);
}

TEST_F(SampleDfEngineTest, AnalyticsAddUpEachAdvertsExposureInItsZone) {
    ASSERT_GE(init(), 0);
    ASSERT_GE(engine->startZone("plaza"), 0);
    DFEngineObject* object = nullptr;
    ASSERT_GE(engine->createObject("Billboard", object), 0);
    // Each pair is a size in percent and an angle in degrees.
    const F32 frames[2][2] = {{10.0f, 20.0f}, {20.0f, 40.0f}};
    for (const auto& frame : frames) {
        object->report(DFEngineEvents::Exposure, frame);
    }
    F32 metrics[8] = {};
    ASSERT_GE(object->getMetrics(metrics), 0);
    // After both reports the metrics hold the second frame's pair, 20 and 40, and not the means.
    EXPECT_EQ(metrics[1], 20.0f);
    EXPECT_EQ(metrics[2], 40.0f);
    object->report(DFEngineEvents::Selected, nullptr);
    engine->destroyObject(object);
    engine->endZone("plaza");
    // The mean size is (10 + 20) / 2 = 15 and the mean angle (20 + 40) / 2 = 30, with 20 as the
    // largest size. The advert's summary is expected before the zone's closing line; the object is
    // destroyed before endZone is called.
    EXPECT_EQ(analytics(),
              "zone plaza started\n"
              "advert Billboard selected in zone plaza\n"
              "advert Billboard seen in zone plaza: 2 frames, mean size 15.00%, largest 20.00%, "
              "mean angle 30.0 degrees\n"
              "zone plaza ended\n");
}
