/*
 * Runs test bodies in forked children whose mounts or system calls have been altered, leaving the
 * test process as it was. enHijo does the forking and turns the child's exit status into a result;
 * the other runners only supply the set-up step that goes before the body. Exit codes carry the
 * outcome, with 125 reserved for a set-up that is not available.
 */
#include "tests/comun/aislado.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace orvesta::prueba {
namespace {

bool escribe(const char* ruta, const std::string& texto) {
  int fd = ::open(ruta, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel takes an ID map in a single write, so a short one counts as failure.
  bool bien = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
  ::close(fd);
  return bien;
}

// 0: ready; 1: namespaces refused (skip); 2: set-up failed.
int preparaEspacio(const std::filesystem::path& carpeta, std::size_t bytes) {
  // Read before unshare: inside a new user namespace with no map yet, getuid and getgid return the
  // overflow ID.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return 1;
  } else {
    // An unprivileged process may mount only with the capabilities a user namespace of its own
    // gives it.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 1;
    // Without privileges, gid_map is refused until setgroups is denied, so the order matters. For
    // user 1000 the map reads "0 1000 1": ID 0 inside is 1000 outside.
    if (!escribe("/proc/self/setgroups", "deny") ||
        !escribe("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !escribe("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return 1;
  }
  // Without this, mounts made here could propagate back to the parent namespace where "/" is
  // shared.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 1;
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  const std::string opciones = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) return 1;
  return 0;
}

// Runs a program and waits for it, its output dropped; true when it exits with 0.
bool ejecuta(std::vector<std::string> argumentos) {
  // These pointers refer into argumentos, which must stay unchanged until execvp; the list has to
  // end in null.
  std::vector<char*> argv;
  for (std::string& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t hijo = ::fork();
  if (hijo < 0) return false;
  if (hijo == 0) {
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(nulo, 1);
    ::dup2(nulo, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int estado = 0;
  while (::waitpid(hijo, &estado, 0) < 0) {
  }
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// 0: ready; 1: not possible here (skip).
int preparaExt4(const std::filesystem::path& carpeta) {
  if (::getuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return 1;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 1;
  // mkstemp writes the chosen name over the X's, so the string must be modifiable.
  std::string imagen = (std::filesystem::temp_directory_path() / "orvesta-ext4-XXXXXX").string();
  const int fd = ::mkstemp(imagen.data());
  if (fd < 0) return 1;
  std::error_code ec;
  std::filesystem::create_directories(carpeta, ec);
  // A sparse 16 MiB image; each step runs only if the one before it worked. mount runs in a
  // further child, but that child inherits this namespace, so the mount shows up here.
  const bool hecho = ::ftruncate(fd, 16 << 20) == 0 &&
                     ejecuta({"mkfs.ext4", "-q", "-F", "-I", "128", imagen}) &&
                     ejecuta({"mount", "-o", "loop", imagen, carpeta.string()});
  ::close(fd);
  ::unlink(imagen.c_str());  // the loop device holds it while mounted
  if (!hecho) return 1;
  ::chmod(carpeta.c_str(), 0700);
  return 0;
}

}  // namespace

std::optional<int> enHijo(const std::function<int()>& prepara, const std::function<int()>& prueba) {
  // Otherwise text still buffered would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t hijo = ::fork();
  if (hijo < 0) return std::nullopt;
  if (hijo == 0) {
    const int listo = prepara();
    if (listo != 0) ::_exit(listo == 1 ? 125 : 126);
    const int resultado = prueba();
    // _exit does not flush stdio, so the body's output must be pushed out first.
    std::fflush(nullptr);
    ::_exit(resultado);
  }
  int estado = 0;
  while (::waitpid(hijo, &estado, 0) < 0) {
  }
  // A child killed by a signal has no exit code and is reported as 127, a failure rather than a
  // skip.
  if (!WIFEXITED(estado)) return 127;
  if (WEXITSTATUS(estado) == 125) return std::nullopt;
  return WEXITSTATUS(estado);
}

std::optional<int> enTmpfs(const std::filesystem::path& carpeta, std::size_t bytes,
                           const std::function<int()>& prueba) {
  return enHijo([&] { return preparaEspacio(carpeta, bytes); }, prueba);
}

std::optional<int> enExt4Grueso(const std::filesystem::path& carpeta,
                                const std::function<int()>& prueba) {
  return enHijo([&] { return preparaExt4(carpeta); }, prueba);
}

std::optional<int> sinRenameat2(const std::function<int()>& prueba) {
  return enHijo(
      [] {
        // Jumps count the instructions to skip. Any other call skips 3, landing on ALLOW;
        // renameat2 goes on to load its flags, where 0 skips 1 to ALLOW and anything else falls
        // into the EINVAL return.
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
        // Without privileges the kernel accepts a filter only once no_new_privs is set, so that
        // call goes first.
        const bool puesto = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
        return puesto ? 0 : 1;
      },
      prueba);
}

// MS_REMOUNT changes the existing mount, so carpeta must be a mount point; source and type are
// ignored.
bool soloLectura(const std::filesystem::path& carpeta) {
  return ::mount(nullptr, carpeta.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace orvesta::prueba
