// CD audio through its script functions: a machine without drives, as this platform is, and
// a list of stand-in drives that behave as a real drive layer does (tracks, a volume control
// that is restored at close, play notifications).
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "platform/redBook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the CD audio script functions and the RedBook device list, first with no drives and then
// with fake ones that keep their state in memory. Script calls go through callRedBook, which
// returns the result as text, and lastError reads the reason that the latest failure left behind.
// The fake drives share one volume variable, saved at open and written back at close, so a test
// can watch switching drives restore it. Play notifications reach the script callback only for the
// id of the open drive.
class FakeDrive : public RedBookDevice {
public:
    FakeDrive(const char* root, U32 tracks, U32 id, U32* systemVolume)
        : mTracks(tracks), mId(id), mSystemVolume(systemVolume) {
        setDeviceName(root);
    }

    bool open() override {
        // Refusing a second open also protects mSaved, which would otherwise be overwritten with a
        // volume changed since the first open.
        if (mAcquired) {
            RedBook::setLastError("Device is already open.");
            return false;
        }
        mAcquired = true;
        // The id is set only at open, so a notification that arrives earlier finds no match.
        mNotifyId = mId;
        mSaved = *mSystemVolume;
        RedBook::setLastError("");
        return true;
    }
    bool close() override {
        if (!acquired()) {
            return false;
        }
        mAcquired = false;
        *mSystemVolume = mSaved;
        RedBook::setLastError("");
        return true;
    }
    bool play(U32 track) override {
        if (!acquired()) {
            return false;
        }
        // Tracks count from 0: with 5 tracks, 4 is the last valid index.
        if (track >= mTracks) {
            RedBook::setLastError("Track index is out of range");
            return false;
        }
        RedBook::setLastError("");
        return true;
    }
    bool stop() override { return acquired(); }
    // The count is written even when the drive is not open; the return value tells whether it may
    // be used. getVolume works the same way.
    bool getTrackCount(U32* count) override {
        *count = mTracks;
        return acquired();
    }
    bool getVolume(F32* volume) override {
        *volume = valueToVolume(*mSystemVolume);
        return acquired();
    }
    bool setVolume(F32 volume) override {
        if (!acquired()) {
            return false;
        }
        *mSystemVolume = volumeToValue(volume);
        return true;
    }

private:
    // Sets the error text as a side effect, so the methods that call it can simply return false.
    bool acquired() {
        if (!mAcquired) {
            RedBook::setLastError("Device has not been acquired");
        }
        return mAcquired;
    }

    U32 mTracks;
    U32 mId;
    // Points at a variable of the test, shared by its drives as one system volume.
    U32* mSystemVolume;
    U32 mSaved = 0;
};

// Wraps the expression in a return statement. Results come back as text, so success and failure
// are compared as "1" and "0".
std::string callRedBook(const std::string& expression) {
    return Con::evaluateScript(("return " + expression + ";").c_str(), false, nullptr);
}

std::string lastError() {
    return callRedBook("redbookGetLastError()");
}

class RedBookTest : public testing::Test {
protected:
    // The device list is shared by the whole process; drives left in it would change the device
    // counts and indexes of the next test.
    void TearDown() override { destroyRedBookDevices(); }
};

TEST_F(RedBookTest, WithoutDrivesEveryCallFailsWithItsReason) {
    installRedBookDevices();
    EXPECT_EQ(callRedBook("redbookGetDeviceCount()"), "0");
    EXPECT_EQ(callRedBook("redbookOpen()"), "0");
    EXPECT_EQ(lastError(), "Failed to find device");
    EXPECT_EQ(callRedBook("redbookOpen(\"D:\\\\\")"), "0");
    EXPECT_EQ(lastError(), "Failed to find device");
    EXPECT_EQ(callRedBook("redbookGetDeviceName(0)"), "");
    EXPECT_EQ(lastError(), "Invalid device index");
    const char* const onCurrent[] = {"redbookClose()",     "redbookPlay(0)",
                                     "redbookStop()",      "redbookGetTrackCount()",
                                     "redbookGetVolume()", "redbookSetVolume(1)"};
    for (const char* expression : onCurrent) {
        // Every expression gives the same reason, so without clearing it a call that set none
        // would pass on the text of the one before.
        RedBook::setLastError("");
        EXPECT_EQ(callRedBook(expression), "0") << expression;
        EXPECT_EQ(lastError(), "No device is currently open") << expression;
    }
    EXPECT_FALSE(RedBook::openDevice(nullptr));
    EXPECT_EQ(lastError(), "Invalid device name");
}

// 1023 characters are the longest text kept. One more and the text is replaced as a whole, not
// cut.
TEST_F(RedBookTest, ErrorTextsThatAreNullOrTooLongAreReplaced) {
    RedBook::setLastError(std::string(1023, 'e').c_str());
    EXPECT_EQ(lastError().size(), 1023u);
    RedBook::setLastError(std::string(1024, 'e').c_str());
    EXPECT_EQ(lastError(), "Invalid error string passed");
    RedBook::setLastError(nullptr);
    EXPECT_EQ(lastError(), "Invalid error string passed");
}

TEST_F(RedBookTest, VolumeValuesAreTruncatedAndHeldWithinTheirRange) {
    // The expected values fit a factor of 65536 with the fraction dropped: 0.5 gives 32768,
    // 0.00001 gives 0.655 and so 0. For 1.0 the product 65536 is one too many and is held at
    // 65535; negative volumes become 0.
    const struct {
        F32 volume;
        U32 value;
    } cases[] = {{1.0f, 65535}, {0.5f, 32768}, {0.0f, 0},      {2.0f, 65535},
                 {-0.5f, 0},    {-2.0f, 0},    {0.25f, 16384}, {0.00001f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RedBookDevice::volumeToValue(c.volume), c.value) << c.volume;
    }
    // The way back divides by 65535: 32768 / 65535 is about 0.500008. The tolerance is narrow
    // enough to rule out exactly 0.5, which a divisor of 65536 would give.
    EXPECT_NEAR(RedBookDevice::valueToVolume(32768), 0.50001f, 0.000005f);
    EXPECT_EQ(RedBookDevice::valueToVolume(0x1FFFF), 1.0f); // the low 16 bits only
}

TEST_F(RedBookTest, DrivesOpenByNamePlayTheirTracksAndRestoreTheVolume) {
    U32 systemVolume = 1000;
    RedBook::addDevice(new FakeDrive("D:\\", 5, 7, &systemVolume));
    RedBook::addDevice(new FakeDrive("E:\\", 2, 8, &systemVolume));
    EXPECT_EQ(callRedBook("redbookGetDeviceCount()"), "2");
    EXPECT_EQ(callRedBook("redbookGetDeviceName(1)"), "E:\\");
    EXPECT_EQ(callRedBook("redbookGetDeviceName(-1)"), "");

    // No name opens the first drive; opening with nothing open leaves that reason behind
    // until the drive's own open clears it.
    EXPECT_EQ(callRedBook("redbookOpen()"), "1");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(RedBook::getCurrentDevice(), RedBook::getDevice(0));
    EXPECT_EQ(callRedBook("redbookGetTrackCount()"), "5");
    EXPECT_EQ(callRedBook("redbookPlay(4)"), "1");
    EXPECT_EQ(callRedBook("redbookPlay(5)"), "0");
    EXPECT_EQ(lastError(), "Track index is out of range");

    EXPECT_EQ(callRedBook("redbookSetVolume(0.5)"), "1");
    EXPECT_EQ(systemVolume, 32768u);
    EXPECT_NEAR(std::stof(callRedBook("redbookGetVolume()")), 0.50001f, 0.00001f);
    // A volume out of range is not an error: the call succeeds and the value is held at 0.
    EXPECT_EQ(callRedBook("redbookSetVolume(-1)"), "1");
    EXPECT_EQ(systemVolume, 0u);

    // Opening another drive (any case) closes the current one, which restores the volume.
    EXPECT_EQ(callRedBook("redbookOpen(\"e:\\\\\")"), "1");
    EXPECT_EQ(systemVolume, 1000u);
    EXPECT_FALSE(RedBook::getDevice(0)->isAcquired());
    EXPECT_EQ(callRedBook("redbookGetTrackCount()"), "2");
    EXPECT_EQ(callRedBook("redbookOpen(\"F:\\\\\")"), "0");
    EXPECT_EQ(lastError(), "Failed to find device");
    // A name that is not found leaves the current drive alone. E: is still current and still open,
    // as the successful close below shows.
    EXPECT_EQ(RedBook::getCurrentDevice(), RedBook::getDevice(1));

    EXPECT_EQ(callRedBook("redbookClose()"), "1");
    // The drive stays current after its close, so the reason comes from the drive itself and is
    // not "No device is currently open".
    EXPECT_EQ(callRedBook("redbookClose()"), "0");
    EXPECT_EQ(lastError(), "Device has not been acquired");
}

TEST_F(RedBookTest, OnlyASuccessfulPlayOfTheCurrentDriveCallsTheCallback) {
    // The callback appends instead of assigning, so a call too many would show as a second
    // "PlayFinished;".
    Con::evaluateScript("function RedBookCallback(%what) { $redBookCalls = $redBookCalls @ %what "
                        "@ \";\"; }",
                        false, nullptr);
    // Gives the variable a known start, since script variables outlast a single evaluation.
    Con::setVariableValue("$redBookCalls", "");
    U32 systemVolume = 0;
    RedBook::addDevice(new FakeDrive("D:\\", 3, 7, &systemVolume));
    onRedBookNotify(RedBookDevice::NotifySuccessful, 7); // nothing open yet
    ASSERT_EQ(callRedBook("redbookOpen(\"D:\\\\\")"), "1");
    onRedBookNotify(RedBookDevice::NotifySuccessful, 8); // another drive's id
    onRedBookNotify(4, 7);                               // aborted, as a stop reports
    // The std::string makes this a comparison of the texts, not of pointers.
    EXPECT_EQ(Con::getVariableValue("$redBookCalls"), std::string(""));
    onRedBookNotify(RedBookDevice::NotifySuccessful, 7);
    EXPECT_EQ(Con::getVariableValue("$redBookCalls"), std::string("PlayFinished;"));
}

} // namespace
