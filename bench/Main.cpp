// The suite's entry: Google Benchmark's own main, run on a thread with a deep stack.
#include <pthread.h>

#include <cstddef>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The baseline rows walk chains of 2^20 nodes by plain recursion, 2^19 calls deep: 32 to 64 MiB
// of stack on this build, so this leaves room four times over. It is only reserved: pages are
// committed as the walks reach them.
constexpr std::size_t stackBytes = std::size_t{256} << 20;

void* runBenchmarks(void* ran) {
  *static_cast<std::size_t*>(ran) = benchmark::RunSpecifiedBenchmarks();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pthread_attr_t attributes;
  pthread_t thread;
  std::size_t ran = 0;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, stackBytes) != 0 ||
      pthread_create(&thread, &attributes, runBenchmarks, &ran) != 0) {
    std::fputs("exprcheck-bench: cannot start the thread that runs the benchmarks\n", stderr);
    return 1;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  benchmark::Shutdown();
  return ran > 0 ? 0 : 1;  // a filter that matches nothing runs nothing: not a pass
}
