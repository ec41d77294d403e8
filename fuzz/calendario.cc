// The calendar's records: events of any shape give a mirror that is a JSON array or nothing;
// the page's agenda items decode all or nothing; a copy's address is one URL of ours.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendario.h"
#include "calendar/direccion.h"
#include "calendar/espejo.h"
#include "platform/formats/json.h"

namespace {

// Reads the fuzzer's bytes as a stream of small fields.
class Lector {
 public:
  Lector(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool queda() const { return i_ < n_; }
  std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
  std::int64_t entero() {
    std::int64_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | byte();
    return v - (std::int64_t(1) << 31);
  }
  std::string texto() {
    const std::size_t largo = std::min<std::size_t>(byte() % 24, n_ - std::min(i_, n_));
    std::string t(reinterpret_cast<const char*>(d_) + i_, largo);
    i_ += largo;
    return t;
  }

 private:
  const std::uint8_t* d_;
  std::size_t n_, i_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  using namespace std::chrono;
  const std::string_view bruto(reinterpret_cast<const char*>(datos), largo);

  // The page's items: all or nothing, whatever the text.
  (void)Calendario::decodifica(bruto);
  if (auto d = direccion::deSuyo(bruto)) {
    if (d->rfind("orvesta://agenda/", 0) != 0 || !esUtf8(*d)) std::abort();
    if (d->find_first_of(" /?#", std::strlen("orvesta://agenda/")) != std::string::npos)
      std::abort();
  }

  // Events around a fixed day, with starts and ends up to a few weeks either way (seconds).
  const fecha::Instante desde = sys_days{January / 1 / 2025};
  Lector l(datos, largo);
  std::vector<Cita> citas;
  while (l.queda() && citas.size() < 64) {
    Cita c;
    const std::uint8_t banderas = l.byte();
    c.todoDia = banderas & 1;
    if (banderas & 2) c.titulo = l.texto();
    if (banderas & 4) c.lugar = l.texto();
    if (banderas & 8) c.url = l.texto();
    if (banderas & 16) c.inicio = desde + seconds(l.entero() % (86400 * 400));
    if (banderas & 32) c.fin = desde + seconds(l.entero() % (86400 * 400));
    c.id = l.texto();
    citas.push_back(std::move(c));
  }
  if (auto texto = espejo::texto(citas, desde)) {
    auto valor = leeJson(*texto);
    if (!valor || !valor->is_array()) std::abort();
  }
  return 0;
}
