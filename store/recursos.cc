#include "store/recursos.h"

#include <cstdlib>
#include <system_error>

namespace orvesta {
namespace fs = std::filesystem;

const fs::path& recursos() {
  static const fs::path resueltos = [] {
    if (const char* dado = std::getenv("ORVESTA_RECURSOS")) return fs::path(dado);
    std::error_code ec;
    const fs::path ejecutable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      fs::path instalados = ejecutable.parent_path() / ".." / "share" / "orvesta";
      if (fs::is_directory(instalados, ec)) return instalados.lexically_normal();
    }
    return fs::path(ORVESTA_FUENTE_RECURSOS);
  }();
  return resueltos;
}

}  // namespace orvesta
