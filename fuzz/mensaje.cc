// The bridge's envelope and field reading: any bytes the page's process sends get exactly one
// answer, and a command's fields read as their kind or their default.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/campos.h"
#include "bridge/despacho.h"
#include "platform/formats/json.h"

namespace {

constexpr std::string_view kCampos[] = {"json", "base",  "nombre", "ruta",   "si",    "id",
                                        "url",  "doble", "cual",   "cuerpo", "datos", "que"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace orvesta;
  if (largo == 0) return 0;
  Mensaje m;
  m.principal = datos[0] & 1;  // the first byte says which frame it came from
  const std::string_view texto(reinterpret_cast<const char*>(datos) + 1, largo - 1);
  if (auto cuerpo = leeJson(texto)) m.cuerpo = std::move(*cuerpo);

  Despacho despacho;
  for (std::string_view que : kOrdenes) {
    despacho.pon(que, [](const Json& cuerpo, Respuesta r) {
      Json leido = Json::object();
      for (std::string_view c : kCampos) {
        const std::string t = campos::texto(cuerpo, c, "x");
        if (!esUtf8(t)) std::abort();
        leido[std::string(c)] = {t, campos::booleano(cuerpo, c), campos::entero(cuerpo, c)};
      }
      std::move(r).responde(std::move(leido));
    });
  }
  int respuestas = 0;
  despacho.recibe(m, Respuesta([&](Resultado) { ++respuestas; }));
  if (respuestas != 1) std::abort();
  return 0;
}
