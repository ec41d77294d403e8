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

#include "platform/files/archivo.h"
#include "platform/formats/json.h"
#include "platform/formats/json_aparte.h"
#include "platform/glib/obrero.h"
#include "platform/time/fecha.h"

namespace orvesta {

// The "rev" of a valid data document: a JSON object whose member "rev" is an integral number.
// Nothing for any other text.
std::optional<std::int64_t> rev(std::string_view texto);

// Loading and storing the page's data document, with the revision check, one backup a day
// and recovery of a damaged file from the newest usable backup.
class Custodia {
 public:
  using Reloj = std::function<fecha::Instante()>;

  // `refresca` is called after every successful store.
  explicit Custodia(
      std::function<void()> refresca = {},
      Reloj reloj = [] { return std::chrono::system_clock::now(); });

  // {"json": text} or, after a recovery, {"json": text, "aviso": notice}; {"error": text} for a
  // data file that is a link to nothing usable (Datos::archivoReal). The text is lent, not
  // copied: it is the one this object keeps.
  JsonConTextos carga();
  // {"ok": true}, or "ok": false with "error" or with the file's "json" on a stale base.
  // Nothing is written unless `texto` is a valid document and the file's revision is `base`,
  // and nothing at all through a link to nothing usable.
  Json guarda(std::string texto, std::int64_t base);
  // The same, and only over a file holding exactly `visto`: any other file is a stale base,
  // even one of the same "rev". For a change computed from the file's own bytes.
  Json guarda(std::string texto, std::int64_t base, const std::string& visto);

  std::string dia() const;  // today, "yyyy-MM-dd", local time
  static std::filesystem::path copias();
  // Every "*.json" item in the backups folder, sorted by name as plain text: oldest first.
  static std::vector<std::filesystem::path> listaCopias();

  // The own-write marker: the data text last loaded, stored or handed to the page.
  const std::string& ultimo() const { return *ultimo_; }
  void ponUltimo(std::string texto);

 private:
  struct Actual;  // the data file as it was read
  // Reads the data file; its "rev" is known without parsing when its bytes are ultimo_'s.
  Actual mira();
  // Refuses a store on a stale base, answering with the file's text.
  Json rechaza(Actual actual);
  // Today's backup of the file about to be replaced, or a damaged file set aside when no
  // backup can hold it; either only once `valido()` says the new text is a valid document.
  // A failure, or an invalid text, is the reply.
  std::optional<Json> resguarda(Actual& actual, const std::function<bool()>& valido);
  // Renames the data file, whatever it is, to "dañado-<stamp>.json" beside it; behind a link,
  // writes the bytes read there under that name instead, and the link stays. Throws on failure.
  void aparta(const Actual& actual) const;
  Json guarda(std::string texto, std::int64_t base, const std::string* visto);
  void adopta(std::string texto, std::int64_t r);  // ultimo_ = texto, a document of "rev" r

  std::function<void()> refresca_;
  Reloj reloj_;
  TextoCompartido ultimo_ = std::make_shared<const std::string>();
  // The "rev" of ultimo_ when it is known to be a valid document: a file holding the same
  // bytes needs no parsing.
  std::optional<std::int64_t> revUltimo_;
  std::unique_ptr<Obrero> obrero_;  // checks large texts while guarda reads and writes
};

}  // namespace orvesta
