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

// Two seconds, not one tick: some file systems keep whole seconds, or even pairs of them.
void atrasa(int fd, const fs::path& ruta) {
  timespec horas[2]{};
  horas[0].tv_nsec = UTIME_OMIT;
  ::clock_gettime(CLOCK_REALTIME_COARSE, &horas[1]);
  horas[1].tv_sec -= 2;
  if (::futimens(fd, horas) != 0) falla(errno, ruta);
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

Identidad identidadDe(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

std::string leeTodo(const fs::path& ruta) {
  Identidad ignorada;
  return leeTodo(ruta, ignorada);
}

std::string leeTodo(const fs::path& ruta, Identidad& identidad) {
  Descriptor fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) falla(errno, ruta);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) falla(errno, ruta);
  if (S_ISDIR(st.st_mode)) falla(EISDIR, ruta);
  identidad = identidadDe(st);
  // Straight into the text; a file that grew meanwhile is read on to its new end.
  std::string texto(static_cast<size_t>(st.st_size), '\0');
  size_t leidos = 0;
  char resto[4096];
  for (;;) {
    const bool lleno = leidos == texto.size();
    char* destino = lleno ? resto : texto.data() + leidos;
    ssize_t n = ::read(fd.get(), destino, lleno ? sizeof resto : texto.size() - leidos);
    if (n < 0) {
      if (errno == EINTR) continue;
      falla(errno, ruta);
    }
    if (n == 0) break;
    if (lleno) {
      texto.append(resto, static_cast<size_t>(n));
      leidos = texto.size();
    } else {
      leidos += static_cast<size_t>(n);
    }
  }
  texto.resize(leidos);
  return texto;
}

std::optional<Identidad> identidad(const fs::path& ruta) {
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) return std::nullopt;
  return identidadDe(st);
}

Reemplazo::Reemplazo(const fs::path& destino, std::string_view bytes, Hora hora)
    : destino_(destino) {
  fs::path carpeta = destino.parent_path();
  if (carpeta.empty()) carpeta = ".";
  carpeta_ = ::open(carpeta.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (carpeta_ < 0) falla(errno, carpeta);
  try {
    // The file has no name while it is being written, so a crash there leaves nothing behind.
    temporal_ = nombreTemporal(destino);
    fd_ = ::openat(carpeta_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) falla(errno, destino);
      fd_ = abreConNombre(carpeta_, destino, temporal_);
      nombrado_ = true;
    }
    escribeTodo(fd_, bytes, destino);
    if (hora == Hora::atrasada) atrasa(fd_, destino);
    if (::fsync(fd_) != 0) falla(errno, destino);
  } catch (...) {
    suelta();
    throw;
  }
}

Reemplazo::~Reemplazo() { suelta(); }

void Reemplazo::suelta() {
  if (nombrado_) ::unlinkat(carpeta_, temporal_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);
  if (carpeta_ >= 0) ::close(carpeta_);
  nombrado_ = false;
  fd_ = carpeta_ = -1;
}

Identidad Reemplazo::confirma() {
  if (!nombrado_) {
    for (int intento = 0; !nombra(fd_, carpeta_, temporal_); ++intento) {
      if (errno != EEXIST || intento > 20) falla(errno, destino_);
      temporal_ = nombreTemporal(destino_);
    }
    nombrado_ = true;
  }
  if (::renameat(carpeta_, temporal_.c_str(), carpeta_, destino_.filename().c_str()) != 0)
    falla(errno, destino_);
  nombrado_ = false;  // the name is the target's now
  // The rename is only durable once the folder's entries reach the disk.
  if (::fsync(carpeta_) != 0) falla(errno, destino_.parent_path());
  // Taken from the descriptor after the rename (which moves the change time), so it is the
  // identity of our file whatever else happens to the path meanwhile.
  struct stat st {};
  if (::fstat(fd_, &st) != 0) falla(errno, destino_);
  return identidadDe(st);
}

Retenido::Retenido(const fs::path& ruta) : fd_(::open(ruta.c_str(), O_PATH | O_CLOEXEC)) {}

Retenido::~Retenido() {
  if (fd_ >= 0) ::close(fd_);
}

Identidad escribeAtomico(const fs::path& destino, std::string_view bytes, Hora hora) {
  return Reemplazo(destino, bytes, hora).confirma();
}

bool renombraSinPisar(const fs::path& origen, const fs::path& destino) {
  if (::renameat2(AT_FDCWD, origen.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) falla(errno, destino);
  if (::link(origen.c_str(), destino.c_str()) == 0) {
    if (::unlink(origen.c_str()) == 0) return true;
    const int error = errno;
    ::unlink(destino.c_str());  // back as it was: one name only
    falla(error, origen);
  }
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(destino.c_str(), &st) == 0) return false;
  if (errno != ENOENT) falla(errno, destino);
  if (::rename(origen.c_str(), destino.c_str()) != 0) falla(errno, destino);
  return true;
}

void creaCarpetas(const fs::path& ruta, std::optional<mode_t> modo) {
  struct stat st {};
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
