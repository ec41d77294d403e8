#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fecha.h"
#include "platform/json.h"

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
  std::string ultimo;

 private:
  // Renames a damaged data file to "dañado-<stamp>.json" beside it. Throws on failure.
  void aparta() const;
  std::function<void()> refresca_;
  Reloj reloj_;
};

}  // namespace orvesta
