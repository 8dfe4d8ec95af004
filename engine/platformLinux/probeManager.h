// ProbeManager: the one script object, named "ProbeManager", that keeps named performance
// probes (a moving average over a ring of samples, or an instantaneous value) and named
// probe events (a number or a text) for reporting. Every main-loop time event lets it take
// the samples that are due; a ReportProbesEvent on the simulation queue fires at the report
// interval and schedules its successor. A probe samples its value source (probeSources.h);
// one whose source names nothing samples 0.
#pragma once

#include "console/simEvent.h"
#include "console/simObject.h"
#include "core/vector.h"
#include "platformLinux/probeSources.h"

#include <memory>

class ProbeManager : public SimObject {
public:
    DECLARE_CONOBJECT(ProbeManager, SimObject);

    // Every probe script makes is of this kind.
    static constexpr U32 ScriptProbeKind = 3;
    // Refused larger windows: a ring of this many samples is already more than any report
    // would average.
    static constexpr U32 MaxWindow = 65536;
    static constexpr S32 DefaultReportIntervalMs = 60000;

    struct Probe {
        U32 systems = 0;
        std::unique_ptr<char[]> name;
        U32 kind = ScriptProbeKind;
        ProbeSampler sampler;       // none: samples are 0
        S32 interval = -1;          // ms between samples; -1 never
        S32 countdown = -1;         // ms to the next sample; -1 never
        U32 window = 1;
        std::unique_ptr<F32[]> samples;
        F32 sum = 0.0f;
        U32 next = 0;
        U32 taken = 0; // samples taken so far

        // The mean of the samples in the ring; 0 before the first.
        F32 average() const;
    };

    class ProbeEvent {
    public:
        ProbeEvent(U32 systems, const char* name, F32 number, const char* text);
        virtual ~ProbeEvent() = default;

        U32 systems = 0;
        std::unique_ptr<char[]> name;
        F32 number = 0.0f;
        std::unique_ptr<char[]> text; // null for a number event
        char buffer[128] = {};        // formatting space for a report
    };

    ProbeManager() = default;
    ~ProbeManager() override;

    // The one manager, created on first use.
    static ProbeManager* get();
    // The one manager, if it was made.
    static ProbeManager* existing() { return smInstance; }
    // Unregisters and deletes the manager, with its pending report.
    static void destroy();

    // A moving average over window samples, every intervalMs; window 1 and interval -1 make
    // an instantaneous probe. False (and one logged line) for a window of 0 or above
    // MaxWindow.
    bool addProbe(const char* systems, const char* name, U32 window, S32 intervalMs,
                  const char* valueSource = "");
    void addEvent(const char* systems, const char* name, F32 number, const char* text);

    // Reports every seconds of simulation time, the first one that far from now.
    void setReportInterval(S32 seconds);
    // Takes the samples due after elapsedMs of a time event.
    void sample(U32 elapsedMs);

    const Vector<std::unique_ptr<Probe>>& probes() const { return mProbes; }
    // The first probe of that name; null when there is none.
    const Probe* findProbe(const char* name) const;
    const Vector<std::unique_ptr<ProbeEvent>>& events() const { return mEvents; }
    S32 reportInterval() const { return mReportInterval; }
    // The sequence of the report event waiting on the queue; 0 when none.
    U32 pendingReport() const { return mPendingReport; }

private:
    friend class ReportProbesEvent;
    void scheduleReport();

    static ProbeManager* smInstance;

    Vector<std::unique_ptr<Probe>> mProbes;
    Vector<std::unique_ptr<ProbeEvent>> mEvents;
    S32 mReportInterval = DefaultReportIntervalMs;
    U32 mPendingReport = 0;
};

class ReportProbesEvent : public SimEvent {
public:
    // Clears the pending report and, unless the program is shutting down, schedules the
    // next one.
    void process(SimObject* target) override;
};
