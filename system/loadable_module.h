#pragma once

// Code of the program kept in modules of its own (shared objects loaded at run time), so that a
// run that does not use one maps none of the libraries it needs.

#include <string>

#include "display/result.h"

namespace sys {

// The entry point `entry` of the module file `path`. The libraries it needs bind their symbols
// when first called, as a program's do; a module linked to bind its own at once (-z now) fails
// here for a symbol it needs that its libraries lack, not later. The module stays loaded for the
// rest of the run. The file is checked before the loader maps it: a regular file that can be read
// and holds every segment its header names (a cut one would kill the program inside the loader),
// opened without waiting (a pipe in its place does not hold the program), and loaded through the
// descriptor checked. The failure names the module as `what` and says in Spanish why it cannot be
// had: no such file, one that cannot be read, a folder or other thing that is no file, an empty or
// cut file, a library it needs that is not installed, a symbol missing, or not a module at all.
display::Result<void*> LoadModuleEntry(const std::string& path, const char* entry,
                                       const std::string& what);

// The failure of the module `what` in `path` that loaded but whose entry point gives what another
// version of the program takes, in the words of LoadModuleEntry.
display::Failure NotOfThisVersion(const std::string& path, const std::string& what);

}  // namespace sys
