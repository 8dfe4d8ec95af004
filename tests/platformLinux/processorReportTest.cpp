// The processor start-up report: the description it leaves and the lines it logs.
#include "platform/platformCpu.h"

#include "core/processor.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a clean reference identification and checks reportProcessor against it. The test fills
// the shared object from processorDescription() with wrong values, runs the report, then compares
// the fields and the captured log lines with what readProcessorId and identifyProcessor give on
// the same machine. The expected lines therefore follow the processor that runs the test.
const char* const InfoPrefix = "[Inf][General] ";

// The description a fresh identification of this processor gives.
ProcessorDescription identifiedHere() {
    ProcessorDescription description;
    description.name = internString("Unknown x86 Compatible", false);
    description.properties = ProcessorDescription::PlainC;
    char vendor[13];
    U32 signature = 0;
    U32 features = 0;
    // When the id can't be read, the description keeps the name and the PlainC property set above.
    if (readProcessorId(vendor, signature, features)) {
        identifyProcessor(description, vendor, signature, features);
    }
    return description;
}

} // namespace

TEST(ReportProcessor, ReplacesAStaleDescriptionAndLogsEachExtensionFound) {
    ProcessorDescription& description = processorDescription();
    description.type = 99;
    description.name = internString("stale", false);
    description.mhz = 1234;
    // Sets all low 16 bits, so a report that only added properties would keep extensions this
    // processor lacks and fail the comparison.
    description.properties = 0xFFFF;
    CapturedLog log;
    reportProcessor();

    const ProcessorDescription expected = identifiedHere();
    EXPECT_EQ(description.type, expected.type);
    EXPECT_EQ(description.name, expected.name);
    EXPECT_EQ(description.properties, expected.properties);
    EXPECT_NE(description.properties & ProcessorDescription::PlainC, 0u);

    struct Extension {
        U32 property;
        const char* line;
    };
    const Extension extensions[] = {
        {ProcessorDescription::FloatingPoint, "   FPU detected"},
        {ProcessorDescription::Mmx, "   MMX detected"},
        {ProcessorDescription::ThreeDNow, "   3DNow detected"},
        {ProcessorDescription::Sse, "   SSE detected"},
    };
    std::vector<std::string> wanted = {std::string(InfoPrefix) + "Processor Init:"};
    // The table order is the expected log order, and an extension that is not found leaves no
    // line.
    for (const Extension& extension : extensions) {
        if (expected.properties & extension.property) {
            wanted.push_back(std::string(InfoPrefix) + extension.line);
        }
    }
    wanted.push_back(std::string(InfoPrefix) + " ");
    std::vector<std::string> logged;
    for (const CapturedLog::Line& line : log.lines()) {
        logged.push_back(line.text);
    }
    // Must come before the resize, which would pad a shorter log with empty strings.
    ASSERT_GE(logged.size(), wanted.size());
    logged.resize(wanted.size()); // the bitmap routines may log after the report
    EXPECT_EQ(logged, wanted);
}
