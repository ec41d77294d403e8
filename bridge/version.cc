#include "bridge/version.h"

#include <chrono>
#include <memory>

namespace orvesta {
using namespace std::chrono_literals;

namespace {
constexpr auto kPlazo = 10s;
}

std::string versionDe(const std::optional<std::string>& cuerpo) {
  if (!cuerpo) return "";
  // The status is not looked at: a body that parses is used whatever it came with.
  const auto manifiesto = leeJson(*cuerpo);
  if (!manifiesto || !manifiesto->is_object()) return "";
  const auto v = manifiesto->find("v");
  return v != manifiesto->end() && v->is_string() ? v->get<std::string>() : "";
}

void ponVersion(Despacho& despacho, Http& http, std::string sitio) {
  while (!sitio.empty() && sitio.back() == '/') sitio.pop_back();
  const std::string url = sitio.empty() ? "" : sitio + "/version.json";
  despacho.pon("version", [&http, url](const Json&, Respuesta r) {
    if (url.empty()) return std::move(r).responde({{"v", ""}});
    auto respuesta = std::make_shared<Respuesta>(std::move(r));
    http.pide(url, kPlazo, [respuesta](std::optional<std::string> cuerpo) {
      std::move(*respuesta).responde({{"v", versionDe(cuerpo)}});
    });
  });
}

}  // namespace orvesta
