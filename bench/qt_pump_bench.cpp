// The desktop pump: one yield with nothing due, the 20000 yields of one render cycle at 10000
// particles, the same yields if each entered the event loop, and the whole render cycle on the
// desktop backend. Read beside BM_RenderCycle, the same scene on the headless backend.
#include "bench_scene.h"

#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace sparkwell::bench {
namespace {

// One offscreen application for the whole run, made on first use. It is never destroyed:
// static destructors run after the toolkit's own globals are gone.
void ensureApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sparkwell_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    benchmark::DoNotOptimize(application);
}

void setPerYieldCounter(benchmark::State& state, std::int64_t yieldsPerIteration) {
    state.counters["per_yield"] = benchmark::Counter(static_cast<double>(state.iterations() * yieldsPerIteration),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QtDoEventsIdle(benchmark::State& state) {
    ensureApplication();
    QtPlatform platform;
    for (auto _ : state) platform.doEvents();
}
BENCHMARK(BM_QtDoEventsIdle);

// Two yields per particle at 10000 particles: what one render cycle spends in the pump.
void BM_QtDoEventsPerCycle(benchmark::State& state) {
    ensureApplication();
    QtPlatform platform;
    const auto yields = state.range(0);
    for (auto _ : state)
        for (std::int64_t i = 0; i < yields; ++i) platform.doEvents();
    setPerYieldCounter(state, yields);
}
BENCHMARK(BM_QtDoEventsPerCycle)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same yields if each one entered the event loop: why the pump looks at the clock first.
void BM_QtProcessEventsEveryYield(benchmark::State& state) {
    ensureApplication();
    const auto yields = state.range(0);
    for (auto _ : state)
        for (std::int64_t i = 0; i < yields; ++i) QCoreApplication::processEvents();
    setPerYieldCounter(state, yields);
}
BENCHMARK(BM_QtProcessEventsEveryYield)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The bench scene (bench_scene.cpp) on the desktop backend, its relay ticking during the yields.
struct QtScene {
    explicit QtScene(int particles)
        : context(platform, 1), host(platform, solidImage(kSceneWidth, kSceneHeight, 0x00203050)), control(context) {
        platform.setMessageBoxesAnswerAtOnce(true);
        platform.onMessage([this](int, const std::string&, const std::string&) { ++messages; });
        control.InitializeEngine(benchSceneParameters(host, particles));
        loadFlakeSlots(control);
        control.StartParticles();
        // The benchmark runs the ticks itself; the real render timer would run them inside its yields.
        control.tmrInit().setEnabled(false);
    }

    QtPlatform platform;
    EngineContext context;
    HostSurface host;
    ParticleControl control;
    int messages = 0;
};

void BM_QtRenderCycle(benchmark::State& state) {
    ensureApplication();
    const int particles = static_cast<int>(state.range(0));
    QtScene scene(particles);
    for (auto _ : state) scene.control.tmrInit_Timer();
    if (scene.messages != 0) state.SkipWithError("the render cycle reported a failure");
    state.SetItemsProcessed(state.iterations() * particles);
}
BENCHMARK(BM_QtRenderCycle)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sparkwell::bench
