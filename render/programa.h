#pragma once

#include <filesystem>

// Where the renderer's helper program is. Only ever the one built beside the program: from the
// build tree for a program that runs there, else from the installed tree the program is in.
// Nothing at run time (no environment variable, no search path) can point it elsewhere.
namespace orvesta::programa {

// The helper for the running program; empty when the program's own path cannot be read.
const std::filesystem::path& ayudante();

// The helper for a program at `ejecutable`, given the build tree `construccion` and the
// helper built there.
std::filesystem::path ayudanteDe(const std::filesystem::path& ejecutable,
                                 const std::filesystem::path& construccion,
                                 const std::filesystem::path& construido);

}  // namespace orvesta::programa
