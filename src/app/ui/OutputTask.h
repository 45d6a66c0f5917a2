#pragma once

namespace vek {

struct CommandLine;

// --export and --report: opens the library, logs in as $VEK2000_USER, opens the
// resource as the tree would and writes its file through the grid window's own routines
// (and rights), without showing a window. Returns the exit code; messages go to
// standard error.
int RunOutputTask(const CommandLine &cl, int argc, char **argv);

} // namespace vek
