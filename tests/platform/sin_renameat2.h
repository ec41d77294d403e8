#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>

namespace orvesta::prueba {

// Runs `prueba` in a child process where renameat2 with any flag fails with EINVAL, as it does on
// file systems that cannot refuse to replace in a rename (NFS, eCryptfs, older ZFS). The result
// is the child's exit code, 0 for success; nothing when the filter cannot be installed here.
inline std::optional<int> sinRenameat2(const std::function<int()>& prueba) {
  std::fflush(nullptr);
  const pid_t hijo = ::fork();
  if (hijo < 0) return std::nullopt;
  if (hijo == 0) {
    sock_filter filtro[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        // The flags, the fifth argument: its low word on a little-endian machine.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog programa{static_cast<unsigned short>(sizeof filtro / sizeof filtro[0]), filtro};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) != 0)
      ::_exit(125);
    const int resultado = prueba();
    std::fflush(nullptr);
    ::_exit(resultado);
  }
  int estado = 0;
  while (::waitpid(hijo, &estado, 0) < 0) {
  }
  if (!WIFEXITED(estado)) return 127;
  if (WEXITSTATUS(estado) == 125) return std::nullopt;
  return WEXITSTATUS(estado);
}

}  // namespace orvesta::prueba
