#pragma once

namespace vek {

struct CommandLine;
class TfrmMain;

// --export and --report on a main window that is never shown: opens the library, logs in
// as $VEK2000_USER, opens the resource as the tree would and writes its file through the
// grid window's own routines (and rights). Returns the exit code; messages go to
// standard error.
int RunOutputTask(const CommandLine &cl, TfrmMain &main);

} // namespace vek
