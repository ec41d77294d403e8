#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvesta::prueba {

// Runs `prueba` in a child process whose view of `carpeta` is a fresh tmpfs of `bytes` bytes,
// in a mount namespace of its own (a user namespace too when not root), so a test can fill a
// disk or make it read-only without touching the machine. The child's result is its exit code:
// 0 for success. Nothing when namespaces are not available here.
std::optional<int> enTmpfs(const std::filesystem::path& carpeta, std::size_t bytes,
                           const std::function<int()>& prueba);

// Inside enTmpfs: makes the tmpfs read-only. False on failure.
bool soloLectura(const std::filesystem::path& carpeta);

}  // namespace orvesta::prueba

// For checks inside a child process: report and exit with the line number.
#define EXIGE(condicion)                                                          \
  do {                                                                            \
    if (!(condicion)) {                                                           \
      std::fprintf(stderr, "%s:%d: falló: %s\n", __FILE__, __LINE__, #condicion); \
      return __LINE__;                                                            \
    }                                                                             \
  } while (0)
