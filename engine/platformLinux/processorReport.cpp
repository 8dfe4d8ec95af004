// The processor start-up report.
#include "platform/platformCpu.h"

#include "core/log.h"
#include "core/processor.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"

namespace {

// Fills the shared processor description, logs the extensions found and then installs the bitmap
// routines.
struct ExtensionLine {
    U32 property;
    const char* text;
};

const ExtensionLine kExtensionLines[] = {
    {ProcessorDescription::FloatingPoint, "   FPU detected"},
    {ProcessorDescription::Mmx, "   MMX detected"},
    {ProcessorDescription::ThreeDNow, "   3DNow detected"},
    {ProcessorDescription::Sse, "   SSE detected"},
};

} // namespace

void reportProcessor() {
    Con::logInfo("Processor Init:");
    ProcessorDescription& description = processorDescription();
    // These defaults are set first because they are what remains when readProcessorId fails; the
    // description then names an unknown processor with plain C properties only.
    description.type = 0;
    description.name = internString("Unknown x86 Compatible", false);
    description.mhz = 0;
    description.properties = ProcessorDescription::PlainC;
    // Room for a 12-character vendor name and its terminating zero.
    char vendor[13];
    U32 signature = 0;
    U32 features = 0;
    if (readProcessorId(vendor, signature, features)) {
        identifyProcessor(description, vendor, signature, features);
    }
    for (const ExtensionLine& line : kExtensionLines) {
        // One line per property bit that is set.
        if (description.properties & line.property) {
            Con::logInfo("%s", line.text);
        }
    }
    Con::logInfo(" ");
    installBitmapRoutines();
}
