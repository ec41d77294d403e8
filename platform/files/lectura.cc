#include "platform/files/lectura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace orvesta::archivo {
namespace {

[[noreturn]] void falla(int error, const std::filesystem::path& ruta) {
  throw std::system_error(error, std::generic_category(), ruta.string());
}

}  // namespace

std::string leeHasta(const std::filesystem::path& ruta, std::size_t maximo) {
  // Non-blocking, so that opening a pipe nobody writes to cannot hang the caller.
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) falla(errno, ruta);
  struct Cierra {
    int fd;
    ~Cierra() { ::close(fd); }
  } cierra{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) falla(errno, ruta);
  if (S_ISDIR(st.st_mode)) falla(EISDIR, ruta);
  if (!S_ISREG(st.st_mode)) falla(EINVAL, ruta);
  if (static_cast<std::size_t>(st.st_size) > maximo) falla(EFBIG, ruta);
  // One byte more than allowed tells a file that grew past the limit.
  std::string texto(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t leidos = 0;
  for (;;) {
    if (leidos == texto.size()) {
      if (texto.size() > maximo) falla(EFBIG, ruta);
      texto.resize(std::min(maximo + 1, texto.size() * 2));
    }
    const ssize_t n = ::read(fd, texto.data() + leidos, texto.size() - leidos);
    if (n < 0) {
      if (errno == EINTR) continue;
      falla(errno, ruta);
    }
    if (n == 0) break;
    leidos += static_cast<std::size_t>(n);
  }
  if (leidos > maximo) falla(EFBIG, ruta);
  texto.resize(leidos);
  return texto;
}

}  // namespace orvesta::archivo
