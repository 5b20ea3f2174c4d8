// Module Lib: the public interface of libquillon, ferrule-lib.o and garnet-lib.o.
#pragma once

// The library is built with hidden visibility; this marks what it exports.
#ifndef LIB_API
#define LIB_API __attribute__((visibility("default")))
#endif

namespace Lib {

/// Writes the line "someFunc" (8 characters and a line feed) to standard output with one
/// std::puts call. The line goes through stdout's buffer and is not flushed here: it leaves the
/// buffer when the stream is next flushed, at the latest at normal process exit. Throws
/// std::system_error(errno, std::generic_category(), "<stdout>") when the stream reports a
/// failure during the call (for example when a full buffer cannot be written out).
LIB_API void someFunc();

}  // namespace Lib
