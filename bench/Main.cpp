// The suite's entry: Google Benchmark's own main, in a process whose stack takes deep recursion.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The baseline rows walk chains of 2^20 nodes by plain recursion, 2^19 calls deep: 32 to 64 MiB
// of stack on this build, so this leaves room four times over.
constexpr rlim_t stackBytes = rlim_t{256} << 20;

// Where the stack limit is lower than stackBytes, raises it and starts the program again: the
// main thread's stack is laid out from the limit when a program starts. The rows stay on the
// main thread, so that they allocate as the app does. Returns when the program is to go on as
// it is; where the limit cannot be raised, that is with a warning.
void ensureDeepStack(char** argv) {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) return;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= stackBytes) return;
  limit.rlim_cur = stackBytes;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= stackBytes) {
    if (setrlimit(RLIMIT_STACK, &limit) == 0) execv("/proc/self/exe", argv);
  }
  std::fputs(
      "exprcheck-bench: cannot raise the stack limit to 256 MiB; the baseline rows of the "
      "largest chains may overflow the stack\n",
      stderr);
}

// The largest outputs, 16 MiB programs and texts, would be mapped afresh by every call and then
// faulted in page by page, for the app's walk and the baseline alike, and the figure would be
// the kernel's. Kept in the heap up to 32 MiB (the most this setting allows), each call reuses
// the memory of the one before.
void keepLargeBuffersInTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  ensureDeepStack(argv);
  keepLargeBuffersInTheHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran > 0 ? 0 : 1;  // a filter that matches nothing runs nothing: not a pass
}
