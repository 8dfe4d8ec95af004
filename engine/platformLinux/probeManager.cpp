// ProbeManager: its probe ring buffers, the ordered probe list, the sample walk, the report
// schedule and the script methods.
#include "platformLinux/probeManager.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/scriptNumbers.h"
#include "core/log.h"
#include "dgl/renderPassClock.h"
#include "platform/gameInterface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Keeps the probes and events that scripts add through the console methods, samples the probes and
// runs the report timer. addProbe places each probe so that those with interval -1 stay at the end
// of mProbes, and sample relies on this to stop at the first of them. Each sample updates a ring
// and a running sum, from which average is computed. scheduleReport and ReportProbesEvent keep at
// most one report waiting, tracked in mPendingReport.
IMPLEMENT_CONOBJECT(ProbeManager);

ProbeManager* ProbeManager::smInstance = nullptr;

namespace {

// Null is copied as an empty string; the extra character is the terminating zero.
std::unique_ptr<char[]> copyText(const char* text) {
    const size_t length = std::strlen(text ? text : "");
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text ? text : "", length + 1);
    return copy;
}

bool shuttingDown() {
    GameInterface* application = GameInterface::existing();
    return application && application->isShuttingDown();
}

} // namespace

ProbeManager::ProbeEvent::ProbeEvent(U32 systemBits, const char* eventName, F32 value,
                                     const char* valueText)
    : systems(systemBits), name(copyText(eventName)), number(value),
      text(valueText ? copyText(valueText) : nullptr) {}

ProbeManager::~ProbeManager() {
    // A report left on the queue would be processed with a deleted manager as its target.
    if (mPendingReport) {
        Sim::cancelQueuedEvent(mPendingReport);
    }
    // Another manager's deletion must not clear the shared pointer.
    if (smInstance == this) {
        smInstance = nullptr;
    }
}

ProbeManager* ProbeManager::get() {
    if (!smInstance) {
        smInstance = new ProbeManager;
        Con::bindNativeVariable("$Probe::finishPasses", TypeBool, &RenderPassClock::finishPasses);
    }
    return smInstance;
}

void ProbeManager::destroy() {
    ProbeManager* manager = smInstance;
    if (!manager) {
        return;
    }
    // A registered object has to leave through deleteSelf; one that was never registered is simply
    // deleted.
    if (manager->isProperlyAdded()) {
        manager->deleteSelf();
    } else {
        delete manager;
    }
}

F32 ProbeManager::Probe::average() const {
    // Until the ring is full only the samples taken count: 10 and 20 in a window of 4 give 30 / 2
    // = 15. After six samples the divisor is 4.
    const U32 count = taken < window ? taken : window;
    return count ? sum / F32(count) : 0.0f;
}

bool ProbeManager::addProbe(const char* systems, const char* name, U32 window, S32 intervalMs,
                            const char* valueSource) {
    // A window of 0 would make sample divide by zero when it advances the ring.
    if (window == 0 || window > MaxWindow) {
        Con::logError("ProbeManager: probe '%s' refused: its window of %u samples is not 1 to %u",
                      name, window, MaxWindow);
        return false;
    }
    std::unique_ptr<Probe> probe(new Probe);
    probe->systems = Con::parseLogSystems(systems);
    probe->name = copyText(name);
    probe->interval = intervalMs;
    // The first sample falls a full interval after the probe is added.
    probe->countdown = intervalMs;
    probe->window = window;
    // The ring must start zeroed, because sample subtracts a slot's old value before it has ever
    // been filled.
    probe->samples.reset(new F32[window]());
    probe->sampler = findProbeSource(valueSource);
    if (!probe->sampler && valueSource && valueSource[0]) {
        Con::logWarning("ProbeManager: probe '%s' has no value source '%s'; it samples 0", name,
                        valueSource);
    }
    // Never-sampling probes go last; the others before the first that is due no sooner.
    U32 place = mProbes.size();
    if (intervalMs != -1) {
        for (U32 i = 0; i < mProbes.size(); ++i) {
            // With countdowns 50, 200 and -1, a new probe of 100 gets place 1. The -1 needs its
            // own test, as it would compare as smaller than 100.
            if (mProbes[i]->countdown == -1 || mProbes[i]->countdown >= probe->countdown) {
                place = i;
                break;
            }
        }
    }
    // Appended, then turned into its place: the probes behind it move up one.
    mProbes.pushBack(std::move(probe));
    std::rotate(mProbes.begin() + place, mProbes.end() - 1, mProbes.end());
    return true;
}

// addProbe accepts duplicate names, so the one earlier in the list is found and hides the other.
const ProbeManager::Probe* ProbeManager::findProbe(const char* name) const {
    for (const std::unique_ptr<Probe>& probe : mProbes) {
        if (std::strcmp(probe->name.get(), name) == 0) {
            return probe.get();
        }
    }
    return nullptr;
}

void ProbeManager::addEvent(const char* systems, const char* name, F32 number, const char* text) {
    mEvents.pushBack(
        std::make_unique<ProbeEvent>(Con::parseLogSystems(systems), name, number, text));
}

void ProbeManager::sample(U32 elapsedMs) {
    const S32 elapsed = S32(elapsedMs);
    for (const std::unique_ptr<Probe>& probe : mProbes) {
        if (probe->countdown == -1) {
            break; // the never-sampling probes, and everything behind them
        }
        if (probe->countdown > elapsed) {
            probe->countdown -= elapsed;
            continue;
        }
        Con::logDebugIn(Con::LogSystem::Logging, "collecting sample '%s'", probe->name.get());
        const F32 value = probe->sampler ? probe->sampler() : 0.0f;
        // The new value replaces the oldest in the sum, without adding up the ring: for a window
        // of 2 holding 10 and 20, a value of 40 gives 30 - 10 + 40 = 60, a mean of 30.
        probe->sum = probe->sum - probe->samples[probe->next] + value;
        probe->samples[probe->next] = value;
        probe->next = (probe->next + 1) % probe->window;
        ++probe->taken;
        // An interval shorter than the time event samples again at the next one.
        if (probe->interval >= elapsed) {
            // The overshoot is taken off the next wait so the rate does not drift: interval 100,
            // countdown 30 and elapsed 50 leave 80.
            probe->countdown = probe->interval + probe->countdown - elapsed;
        }
    }
}

void ProbeManager::setReportInterval(S32 seconds) {
    // The milliseconds must fit an S32, which limits seconds to 2147483.
    mReportInterval = seconds * 1000;
    scheduleReport();
}

void ProbeManager::scheduleReport() {
    // Cancelling the old report first keeps a changed interval from running two chains of reports.
    if (mPendingReport) {
        Sim::cancelQueuedEvent(mPendingReport);
        mPendingReport = 0;
    }
    mPendingReport =
        Sim::queueEvent(this, new ReportProbesEvent, Sim::currentTime() + U32(mReportInterval));
}

void ReportProbesEvent::process(SimObject* target) {
    ProbeManager* manager = static_cast<ProbeManager*>(target);
    // This event is already being processed, so its number is cleared before scheduleReport could
    // try to cancel it.
    manager->mPendingReport = 0;
    if (!shuttingDown()) {
        manager->scheduleReport();
    }
}

ConsoleMethod(ProbeManager, addProbeMovingAverage, bool, 7, 7,
              "(systems, name, valueSource, window, intervalMs)") {
    // A negative window becomes 0, which addProbe refuses. The script passes the value source
    // before the window, while addProbe takes it last.
    const S32 window = std::atoi(argv[5]);
    return object->addProbe(argv[2], argv[3], window < 0 ? 0u : U32(window), std::atoi(argv[6]),
                            argv[4]);
}

ConsoleMethod(ProbeManager, addProbeInstantaneous, bool, 5, 5, "(systems, name, valueSource)") {
    return object->addProbe(argv[2], argv[3], 1, -1, argv[4]);
}

ConsoleMethod(ProbeManager, getProbeAverage, F32, 3, 3, "(name)") {
    const ProbeManager::Probe* probe = object->findProbe(argv[2]);
    if (!probe) {
        Con::logError("ProbeManager: no probe '%s'", argv[2]);
        // An unsampled probe also averages 0; only the logged error tells the two apart.
        return 0.0f;
    }
    return probe->average();
}

ConsoleMethod(ProbeManager, addEventF32, bool, 5, 5, "(systems, name, number)") {
    object->addEvent(argv[2], argv[3], F32(std::atof(argv[4])), nullptr);
    return true;
}

ConsoleMethod(ProbeManager, addEventString, bool, 5, 5, "(systems, name, text)") {
    object->addEvent(argv[2], argv[3], 0.0f, argv[4]);
    return true;
}
