#include "bench/desnudo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "bench/ratio.h"

namespace orvesta::bench {

std::string leeDesnudo(const std::filesystem::path& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  std::string texto(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t hecho = 0; hecho < texto.size();) {
    ssize_t n = ::read(fd, texto.data() + hecho, texto.size() - hecho);
    if (n <= 0) break;
    hecho += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return texto;
}

void escrituraDesnuda(const std::filesystem::path& destino, std::string_view bytes) {
  const std::string temporal = destino.string() + ".tmp";
  int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  for (std::size_t hecho = 0; hecho < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + hecho, bytes.size() - hecho);
    if (n <= 0) std::abort();
    hecho += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(temporal.c_str(), destino.c_str());
  int dir = ::open(destino.parent_path().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
}

std::size_t tamano(const benchmark::State& estado) {
  return static_cast<std::size_t>(estado.range(0)) / (rapido() ? 4 : 1);
}

}  // namespace orvesta::bench
