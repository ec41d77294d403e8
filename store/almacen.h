#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivo.h"
#include "platform/fecha.h"
#include "platform/json.h"
#include "platform/obrero.h"

namespace orvesta {

// The "rev" of a valid data document: a JSON object whose member "rev" is an integral number.
// Nothing for any other text.
std::optional<std::int64_t> rev(std::string_view texto);

// Loading and storing the page's data document, with the revision check, one backup a day
// and recovery of a damaged file from the newest usable backup.
class Almacen {
 public:
  using Reloj = std::function<fecha::Instante()>;

  // `refresca` is called after every successful store.
  explicit Almacen(
      std::function<void()> refresca = {},
      Reloj reloj = [] { return std::chrono::system_clock::now(); });

  // {"json": text} or, after a recovery, {"json": text, "aviso": notice}.
  Json carga();
  // {"ok": true}, or "ok": false with "error" or with the file's "json" on a stale base.
  Json guarda(std::string_view texto, std::int64_t base);

  std::string dia() const;  // today, "yyyy-MM-dd", local time
  static std::filesystem::path copias();
  // Every "*.json" item in the backups folder, sorted by name as plain text: oldest first.
  static std::vector<std::filesystem::path> listaCopias();

  // The own-write marker: the data text last loaded, stored or handed to the page.
  const std::string& ultimo() const { return ultimo_; }
  void ponUltimo(std::string texto);

 private:
  // Renames a damaged data file to "dañado-<stamp>.json" beside it. Throws on failure.
  void aparta() const;
  // The "rev" of the data file when it is still the one this object last wrote or checked:
  // by its identity alone when that is conclusive, else by comparing `leido` (its text, read
  // with that identity) with ultimo_.
  std::optional<std::int64_t> sinCambios(const archivo::Identidad& ahora,
                                         const std::string* leido) const;
  // `escrito`: the file is one of our own writes, whose time stamp vouches for it at once.
  void conoce(const archivo::Identidad& identidad, std::int64_t rev, bool esUltimo, bool escrito);

  std::function<void()> refresca_;
  Reloj reloj_;
  // Checking a document means parsing all of it; a file whose identity has not moved since
  // it was written or checked here holds the same valid document.
  struct Conocido {
    archivo::Identidad identidad;
    std::int64_t rev;
    bool esUltimo;  // ultimo_ holds this file's text
    bool seguro;    // written here, or seen long enough after its last change, for the identity
                    // to vouch for it
  };
  std::optional<Conocido> conocido_;
  std::string ultimo_;
  std::string entrante_;  // guarda's copy of the text it checks; its memory is reused
  // Writes a stored text while guarda checks it, and lets replaced files go after the reply.
  std::unique_ptr<Obrero> obrero_;
};

}  // namespace orvesta
