#include "platform/archivo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace orvesta::archivo {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void falla(int error, const fs::path& ruta) {
  throw std::system_error(error, std::generic_category(), ruta.string());
}

// Owns a file descriptor for the length of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

void escribeTodo(int fd, std::string_view bytes, const fs::path& ruta) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      falla(errno, ruta);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string sufijoAlAzar() {
  static constexpr char kLetras[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 azar{std::random_device{}()};
  std::uniform_int_distribution<size_t> letra(0, sizeof(kLetras) - 2);
  std::string s(6, ' ');
  for (char& c : s) c = kLetras[letra(azar)];
  return s;
}

// ".datos.json.Ab12Cd.tmp": hidden, and never ending in ".json", so no backup list sees it.
std::string nombreTemporal(const fs::path& destino) {
  return "." + destino.filename().string() + "." + sufijoAlAzar() + ".tmp";
}

// Gives the unnamed file `fd` the name `nombre` in `dir`.
bool nombra(int fd, int dir, const std::string& nombre) {
  if (::linkat(fd, "", dir, nombre.c_str(), AT_EMPTY_PATH) == 0) return true;
  // Without CAP_DAC_READ_SEARCH the empty path is refused; /proc names the same file.
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), dir, nombre.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// File systems without O_TMPFILE: a named temporary file from the start.
int abreConNombre(int dir, const fs::path& destino, std::string& temporal) {
  for (int intento = 0;; ++intento) {
    int fd = ::openat(dir, temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || intento > 20) falla(errno, destino);
    temporal = nombreTemporal(destino);
  }
}

}  // namespace

std::string leeTodo(const fs::path& ruta) {
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) falla(errno, ruta);
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) falla(errno, ruta);
  if (S_ISDIR(st.st_mode)) falla(EISDIR, ruta);
  std::string texto;
  if (st.st_size > 0) texto.reserve(static_cast<size_t>(st.st_size));
  char bloque[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), bloque, sizeof bloque);
    if (n < 0) {
      if (errno == EINTR) continue;
      falla(errno, ruta);
    }
    if (n == 0) break;
    texto.append(bloque, static_cast<size_t>(n));
  }
  return texto;
}

void escribeAtomico(const fs::path& destino, std::string_view bytes) {
  fs::path carpeta = destino.parent_path();
  if (carpeta.empty()) carpeta = ".";
  Descriptor dir(::open(carpeta.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
  if (!dir) falla(errno, carpeta);
  const std::string nombre = destino.filename().string();

  // The file has no name while it is being written, so a crash there leaves nothing behind.
  std::string temporal = nombreTemporal(destino);
  int crudo = ::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  const bool anonimo = crudo >= 0;
  if (!anonimo) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) falla(errno, destino);
    crudo = abreConNombre(dir.get(), destino, temporal);
  }
  Descriptor fd(crudo);

  bool nombrado = !anonimo;
  try {
    escribeTodo(fd.get(), bytes, destino);
    if (::fsync(fd.get()) != 0) falla(errno, destino);
    if (anonimo) {
      for (int intento = 0; !nombra(fd.get(), dir.get(), temporal); ++intento) {
        if (errno != EEXIST || intento > 20) falla(errno, destino);
        temporal = nombreTemporal(destino);
      }
      nombrado = true;
    }
    if (::renameat(dir.get(), temporal.c_str(), dir.get(), nombre.c_str()) != 0)
      falla(errno, destino);
  } catch (...) {
    if (nombrado) ::unlinkat(dir.get(), temporal.c_str(), 0);
    throw;
  }
  // The rename is only durable once the folder's entries reach the disk.
  if (::fsync(dir.get()) != 0) falla(errno, carpeta);
}

void creaCarpetas(const fs::path& ruta, std::optional<mode_t> modo) {
  struct stat st{};
  if (::stat(ruta.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    falla(ENOTDIR, ruta);
  }
  if (errno != ENOENT) falla(errno, ruta);
  fs::path padre = ruta.parent_path();
  if (!padre.empty() && padre != ruta) creaCarpetas(padre, modo);
  if (::mkdir(ruta.c_str(), modo.value_or(0777)) != 0) {
    if (errno == EEXIST && ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    falla(errno, ruta);
  }
  // mkdir's mode is filtered by the umask; the folder must end up with exactly `modo`.
  if (modo) ::chmod(ruta.c_str(), *modo);
}

bool esTemporal(std::string_view nombre) {
  // "." + target + "." + six letters or digits + ".tmp"
  constexpr std::string_view kFin = ".tmp";
  if (nombre.size() < 1 + 1 + 1 + 6 + kFin.size() || nombre.front() != '.' ||
      !nombre.ends_with(kFin))
    return false;
  std::string_view resto = nombre.substr(0, nombre.size() - kFin.size());
  std::string_view sufijo = resto.substr(resto.size() - 6);
  if (resto[resto.size() - 7] != '.') return false;
  for (char c : sufijo) {
    bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letra) return false;
  }
  return true;
}

void limpiaTemporales(const fs::path& carpeta) {
  DIR* d = ::opendir(carpeta.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (esTemporal(e->d_name)) ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

std::string descripcion(const std::system_error& error) { return error.code().message(); }

}  // namespace orvesta::archivo
