// The full check as exprcheck runs it, and the expression generator at the sizes it meets.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/Exp.hpp"
#include "app/Generate.hpp"
#include "app/Main.hpp"
#include "bench/Trees.hpp"
#include "check/Random.hpp"
#include "check/Runner.hpp"
#include "check/Stream.hpp"

namespace {

// One whole run per iteration: 10000 cases with main's settings and property, the report
// written to /dev/null so that the runner's formatting and writes count but nothing shows.
void BM_FullCheck(benchmark::State& state) {
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  {
    // Buffered as standard output and error are when they are not terminals.
    Check::OutStream out(sink, "/dev/null", Check::Buffering::Block);
    Check::OutStream err(sink, "/dev/null", Check::Buffering::None);
    const Check::Settings settings = Main::checkSettings();
    const Check::Property property = Main::compileProperty();
    for (auto _ : state) {
      Check::Outcome outcome = Check::run(settings, property, Check::Console{out, err});
      out.flush();  // as the process does at exit
      benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(state.iterations() * settings.requiredSuccesses);
  }
  ::close(sink);
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

// Expressions drawn at the size given by the argument, a new seed each time. Items are
// expressions; the "nodes" counter is nodes drawn per second.
void BM_DrawExp(benchmark::State& state) {
  const Main::Int size = state.range(0);
  const Check::Seed start = Check::seedFrom(0x5eed);
  Check::Seed seed = start;
  for (auto _ : state) {
    const auto [now, later] = Check::split(seed);
    seed = later;
    Main::Exp e = Main::drawExp(now, size);
    benchmark::DoNotOptimize(e);
  }
  // The same draws again, untimed, to count their nodes without slowing the timed ones.
  Main::Int nodes = 0;
  seed = start;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const auto [now, later] = Check::split(seed);
    seed = later;
    nodes += Bench::nodeCount(Main::drawExp(now, size));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["nodes"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawExp)->Arg(0)->Arg(25)->Arg(50)->Arg(99);

}  // namespace
