// The process entry of exprcheck: interrupt handling, final flushes and the exit status.
#pragma once

namespace Main {

/// The name a message is signed with: argv0 after its last "/", or "exprcheck" when that is
/// empty or argv0 is null.
const char* programName(const char* argv0) noexcept;

/// Runs body as the process does: installs the SIGINT handler (the first interrupt raises
/// Check::UserInterrupt at the runner's next check and restores the default action, so a second
/// one kills at once) and a SIGPIPE handler that does nothing, runs body, then flushes standard
/// output and standard error, ignoring their errors. Returns the exit status: 0 when body
/// returns or standard output's pipe has lost its reader; 1 after writing
/// "<name>: <message>\n" to standard error, in one write, for any other error. After the user's
/// interrupt, also one that comes once body has ended, it ends the process by SIGINT instead of
/// returning; when it returns, SIGINT has its default action again.
int runProcess(const char* argv0, void (*body)());

}  // namespace Main
