/*
 * Finds the helper's path from where the running executable is. The path is worked out on the
 * first call and kept for the process. The choice between build tree and installed tree compares
 * paths as text, without touching the disk.
 */
#include "render/programa.h"

#include <algorithm>
#include <system_error>

namespace orvesta::programa {
namespace fs = std::filesystem;

namespace {

bool dentroDe(const fs::path& ruta, const fs::path& carpeta) {
  // Compared by whole components, so "/a/bc" is not inside "/a/b".
  const fs::path r = ruta.lexically_normal(), c = carpeta.lexically_normal();
  auto [fin, _] = std::mismatch(c.begin(), c.end(), r.begin(), r.end());
  return fin == c.end() || (std::next(fin) == c.end() && fin->empty());  // "a/b/" holds "a/b/c"
}

}  // namespace

fs::path ayudanteDe(const fs::path& ejecutable, const fs::path& construccion,
                    const fs::path& construido) {
  if (!construccion.empty() && dentroDe(ejecutable, construccion)) return construido;
  // An installed program never falls back to a build tree, which anybody may have made.
  return (ejecutable.parent_path() / ".." / ORVESTA_AYUDANTE_INSTALADO).lexically_normal();
}

const fs::path& ayudante() {
  static const fs::path ruta = [] {
    std::error_code ec;
    const fs::path ejecutable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::path();
    // The link read above is already resolved, so the build tree must be too, or the textual
    // comparison could miss.
    const fs::path construccion = fs::weakly_canonical(ORVESTA_CONSTRUCCION, ec);
    return ayudanteDe(ejecutable, ec ? fs::path() : construccion, ORVESTA_AYUDANTE_CONSTRUCCION);
  }();
  return ruta;
}

}  // namespace orvesta::programa
