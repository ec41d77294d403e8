#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvesta::prueba {

// Runs `prueba` in a child process, after `prepara` has set the child up. `prepara` returns 0
// when ready, 1 when what it needs is not available here, anything else on failure. The
// result is the child's exit code (0 for success), or nothing when the set-up is not available.
std::optional<int> enHijo(const std::function<int()>& prepara, const std::function<int()>& prueba);

// Runs `prueba` in a child process whose view of `carpeta` is a fresh tmpfs of `bytes` bytes,
// in a mount namespace of its own (a user namespace too when not root), so a test can fill a
// disk or make it read-only without touching the machine. The child's result is its exit code:
// 0 for success. Nothing when namespaces are not available here.
std::optional<int> enTmpfs(const std::filesystem::path& carpeta, std::size_t bytes,
                           const std::function<int()>& prueba);

// Runs `prueba` in a child process whose view of `carpeta` is a fresh ext4 file system made with
// 128-byte inodes, which keep whole seconds only in their time stamps (as ext3, FAT and many
// network mounts do): a write in place within the same second leaves a file's size and times
// as they were. The image is loop-mounted in a mount namespace of the child's own. Nothing when
// that cannot be done here (it needs root, mkfs.ext4 and loop devices).
std::optional<int> enExt4Grueso(const std::filesystem::path& carpeta,
                                const std::function<int()>& prueba);

// Inside enTmpfs: makes the tmpfs read-only. False on failure.
bool soloLectura(const std::filesystem::path& carpeta);

// Runs `prueba` in a child process where renameat2 with any flag fails with EINVAL, as it does on
// file systems that cannot refuse to replace in a rename (NFS, eCryptfs, older ZFS). The result
// is the child's exit code, 0 for success; nothing when the filter cannot be installed here.
std::optional<int> sinRenameat2(const std::function<int()>& prueba);

}  // namespace orvesta::prueba

// For checks inside a child process: report and exit with the line number.
#define EXIGE(condicion)                                                          \
  do {                                                                            \
    if (!(condicion)) {                                                           \
      std::fprintf(stderr, "%s:%d: falló: %s\n", __FILE__, __LINE__, #condicion); \
      return __LINE__;                                                            \
    }                                                                             \
  } while (0)
