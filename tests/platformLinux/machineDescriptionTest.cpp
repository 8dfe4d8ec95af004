// The machine description: MD5 digests and their script functions, the report read from a
// system tree, the identifiers chosen from it or from the adapters, and their hand-over to
// the script globals.
#include "platformLinux/machineDescription.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "logMessages.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::string md5(const std::string& text) {
    // The digest is written with its terminator, so the buffer converts straight to a string. The
    // input goes in by length and needs no terminator.
    char digest[Md5HexSize];
    EXPECT_TRUE(md5HexOfBytes(text.data(), U32(text.size()), digest));
    return digest;
}

// Creates the missing folders first, so a test can name a deep path at once. The stream is a
// temporary, so the file is written and closed when the statement ends.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Compares whole lines, so a report line with anything extra in it does not count.
bool contains(const Vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The globals outlive a test, and setMachineIdVariable fills only empty ones, so a value left
// behind would block the next test.
void clearIdentifiers() {
    for (const char* name : {"System::ID1", "System::ID2", "System::ID3", "System::ID4"}) {
        Con::setVariableValue(name, "");
    }
}

TEST(Md5Test, StandardDigests) {
    // The two long texts cover the block boundary of 64 bytes. The one of 62 bytes leaves no room
    // for the 9 bytes of closing mark and length, so padding needs a second block; the one of 80
    // bytes fills one block and runs 16 bytes into the next.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string("1234567890") + "1234567890" + "1234567890" + "1234567890" + "1234567890" +
             "1234567890" + "1234567890" + "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(md5(c.text), c.digest) << c.text;
    }
}

TEST(Md5Test, ScriptFunctions) {
    TempDir folder;
    const std::string small = folder.path() + "/abc.txt";
    writeFile(small, "abc");
    // Bigger than one read block, so the digest runs over several reads.
    const std::string bigText(300000, 'q');
    const std::string big = folder.path() + "/big.bin";
    writeFile(big, bigText);
    EXPECT_STREQ(Con::executeFunction(2, "MD5", "abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The script function gives an empty result for empty text, unlike md5HexOfBytes, which gives
    // the digest of no bytes.
    EXPECT_STREQ(Con::executeFunction(2, "MD5", ""), "");
    EXPECT_STREQ(Con::executeFunction(2, "MD5File", small.c_str()),
                 "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(std::string(Con::executeFunction(2, "MD5File", big.c_str())), md5(bigText));

    CapturedLog log;
    const std::string missing = folder.path() + "/missing.txt";
    EXPECT_STREQ(Con::executeFunction(2, "MD5File", missing.c_str()), "");
    // 2 is ENOENT on Linux. messageOf has already removed one blank, so the blank that leads here
    // is a second one in the logged line.
    EXPECT_TRUE(logged(log, " Could not find file " + missing + " Error: 2"));
    std::string output = "kept";
    EXPECT_FALSE(md5HexOfFile(missing.c_str(), output));
    // A failed call leaves the caller's string as it was.
    EXPECT_EQ(output, "kept");
}

TEST(MachineIdTest, OnlyAnEmptyGlobalIsSet) {
    clearIdentifiers();
    Con::setVariableValue("System::ID2", "set by script");
    setMachineIdVariable("System::ID1", "00:1A:2B:3C:4D:5E");
    setMachineIdVariable("System::ID2", "serial");
    setMachineIdVariable("System::ID3", "");
    setMachineIdVariable("System::ID4", nullptr);
    // The global gets the digest of the identifier, never the hardware address itself.
    EXPECT_EQ(std::string(Con::getVariableValue("System::ID1")), md5("00:1A:2B:3C:4D:5E"));
    EXPECT_STREQ(Con::getVariableValue("System::ID2"), "set by script");
    EXPECT_STREQ(Con::getVariableValue("System::ID3"), "");
    EXPECT_STREQ(Con::getVariableValue("System::ID4"), "");
    clearIdentifiers();
}

// Builds a small copy of the system's files in a temporary folder and a fixed list of adapters, so
// the results do not depend on the machine that runs the test.
class SystemTreeTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string root = mRoot.path() + "/";
        writeFile(root + "sys/class/dmi/id/sys_vendor", "Acme Works\n");
        writeFile(root + "sys/class/dmi/id/product_name", "Model 7\n");
        writeFile(root + "sys/class/dmi/id/bios_version", "1.02\n");
        writeFile(root + "proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineTest\n"
                                         "cpu family\t: 6\nmodel\t\t: 158\n"
                                         "model name\t: Test CPU @ 3.00GHz\nstepping\t: 10\n");
        writeFile(root + "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4100000\n");
        writeFile(root + "proc/meminfo", "MemTotal:       16000 kB\nMemFree:         4000 kB\n"
                                         "MemAvailable:    9000 kB\nSwapTotal:       2000 kB\n"
                                         "SwapFree:        1500 kB\n");
        writeFile(root + "etc/os-release", "NAME=Test\nPRETTY_NAME=\"Test Linux 5\"\n");
        writeFile(root + "proc/sys/kernel/osrelease", "6.1.0-test\n");
        writeFile(root + "sys/class/drm/card0/device/vendor", "0x10de\n");
        writeFile(root + "sys/class/drm/card0/device/device", "0x1c82\n");
        // A connector's folder begins with the card's name, so taking each folder that starts with
        // "card" would count this as a second adapter.
        writeFile(root + "sys/class/drm/card0-HDMI-A-1/status", "connected\n");
        // A loop device is no real disk; its serial is here to show that it is passed over in
        // favour of sda's.
        writeFile(root + "sys/block/loop0/device/serial", "LOOPSERIAL\n");
        writeFile(root + "sys/block/sda/device/serial", "DISK-SERIAL-1\n");
        writeFile(root + "etc/machine-id", "0123456789abcdef0123456789abcdef\n");
        mSources.root = mRoot.path();
        // Each adapter tests one condition: lo has an address but no hardware address, eth1 a
        // hardware address but no address, and the other two have both.
        for (const MachineAdapter& adapter :
             {MachineAdapter{"lo", "", true}, MachineAdapter{"eth0", "00:1A:2B:3C:4D:5E", true},
              MachineAdapter{"wlan0", "AA:BB:CC:DD:EE:FF", true},
              MachineAdapter{"eth1", "11:22:33:44:55:66", false}}) {
            mSources.adapters.pushBack(adapter);
        }
    }
    TempDir mRoot;
    MachineSources mSources;
};

TEST_F(SystemTreeTest, ReportAndIdentifiersFromTheTree) {
    CapturedLog log;
    MachineDescription description;
    EXPECT_EQ(collectSystemProperties(mSources, description), 0);
    const Vector<std::string>& report = description.report;
    // Some values are calculated. The clock is 4100000 kHz / 1000 = 4100. Free virtual memory is
    // 4000 + 1500 = 5500, total virtual 16000 + 2000 = 18000, and available virtual 9000 + 1500 =
    // 10500, each time memory plus swap.
    for (const char* line :
         {"---Computer---", "Manufacturer: Acme Works", "Model: Model 7", "Version: 1.02",
          "CPU: Test CPU @ 3.00GHz", "Max clock: 4100",
          "Description: GenuineTest Family 6 Model 158 Stepping 10", "Name: Test Linux 5",
          "Build version: 6.1.0-test", "Free physical memory: 4000", "Free virtual memory: 5500",
          "Total visible memory: 16000", "Total virtual memory: 18000",
          "Graphics adapter: PCI 0x10de:0x1c82", "Total page file space: 2000",
          "Available virtual memory: 10500", "Name: eth0", "Name: wlan0"}) {
        EXPECT_TRUE(contains(report, line)) << line;
    }
    // One adapter block per adapter with an address and a hardware address; one graphics
    // block for the card, none for its connector.
    EXPECT_EQ(std::count(report.begin(), report.end(), "---Network Adapter--"), 2);
    EXPECT_EQ(std::count(report.begin(), report.end(), "---Graphics Adapter---"), 1);
    EXPECT_FALSE(contains(report, "Name: eth1"));
    // The first adapter with a hardware address gives the first identifier; lo comes earlier in
    // the list but has none.
    EXPECT_EQ(description.identifiers[0], "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(description.identifiers[1], ""); // no readable serial: left empty
    EXPECT_EQ(description.identifiers[2], "DISK-SERIAL-1");
    EXPECT_EQ(description.identifiers[3], "0123456789abcdef0123456789abcdef");
    // The report went to the log in order.
    const std::vector<std::string> messages = messagesOf(log);
    const auto first = std::find(messages.begin(), messages.end(), "---Computer---");
    ASSERT_NE(first, messages.end());
    EXPECT_EQ(*(first + 1), "Manufacturer: Acme Works");
}

TEST_F(SystemTreeTest, WithoutTheTreeTheAdaptersGiveTheIdentifiers) {
    // Only sys goes; proc and etc are still there, but the collection fails as a whole and leaves
    // no partial report.
    std::filesystem::remove_all(mRoot.path() + "/sys");
    // With these two the list has five hardware addresses for four places: lo is skipped for
    // having none, and eth3 finds no room.
    mSources.adapters.pushBack({"eth2", "77:88:99:AA:BB:CC", true});
    mSources.adapters.pushBack({"eth3", "DD:EE:FF:00:11:22", true});
    CapturedLog log;
    MachineDescription description;
    EXPECT_EQ(collectSystemProperties(mSources, description), -1);
    EXPECT_TRUE(description.report.empty());
    // Here a hardware address is enough: eth1 takes the third place although it has no IP address,
    // which kept it out of the report.
    const std::string expected[4] = {"00:1A:2B:3C:4D:5E", "AA:BB:CC:DD:EE:FF", "11:22:33:44:55:66",
                                     "77:88:99:AA:BB:CC"};
    for (U32 i = 0; i < 4; ++i) {
        EXPECT_EQ(description.identifiers[i], expected[i]) << i;
    }
    EXPECT_FALSE(log.containing("SystemProperties: cannot read").empty());
}

TEST_F(SystemTreeTest, IdentifiersReachTheGlobalsOnTheMainThread) {
    // A platform start earlier in this process may have run the real thread: let it finish
    // and take what it handed over first.
    while (isSystemPropertiesThreadRunning()) {
        std::this_thread::yield();
    }
    // The result is ignored: this call only empties the hand-over, so that the checks below see
    // nothing but this test's identifiers.
    applyMachineIdentifiers();
    clearIdentifiers();
    // Set before the hand-over to show that a value from a script survives it, although the tree
    // supplies a fourth identifier.
    Con::setVariableValue("System::ID4", "from script");
    MachineDescription description;
    // Collecting fills the description alone; nothing is handed over until queueMachineIdentifiers
    // is called.
    collectSystemProperties(mSources, description);
    EXPECT_FALSE(applyMachineIdentifiers()); // nothing handed over yet
    queueMachineIdentifiers(description);
    EXPECT_STREQ(Con::getVariableValue("System::ID1"), ""); // not before the main thread asks
    EXPECT_TRUE(applyMachineIdentifiers());
    EXPECT_EQ(std::string(Con::getVariableValue("System::ID1")), md5("00:1A:2B:3C:4D:5E"));
    // The tree has no product serial, so the second identifier is empty and its global stays
    // empty.
    EXPECT_STREQ(Con::getVariableValue("System::ID2"), "");
    EXPECT_EQ(std::string(Con::getVariableValue("System::ID3")), md5("DISK-SERIAL-1"));
    EXPECT_STREQ(Con::getVariableValue("System::ID4"), "from script");
    // The first call took the hand-over, so a second one finds nothing and returns false.
    EXPECT_FALSE(applyMachineIdentifiers());
    clearIdentifiers();
}

TEST(MachineAdapterTest, LoopbackHasAnAddressButNoHardwareAddress) {
    // Reads the real adapters of the machine running the test, so it checks only the loopback,
    // which Linux names "lo".
    const Vector<MachineAdapter> adapters = listMachineAdapters();
    const auto loopback = std::find_if(adapters.begin(), adapters.end(),
                                       [](const MachineAdapter& a) { return a.name == "lo"; });
    ASSERT_NE(loopback, adapters.end());
    EXPECT_TRUE(loopback->hasIpAddress);
    EXPECT_EQ(loopback->hardwareAddress, "");
}

} // namespace
