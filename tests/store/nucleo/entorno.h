#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// The setting of a logic-core test program. The host resolves its resources and makes its
// script context once per process, so each program is built for one fixture script (the
// folder ORVESTA_PRUEBA_NUCLEO): before any test runs, a fresh copy of that folder becomes
// ORVESTA_RECURSOS, and every GLib log record of the process is captured.
namespace orvesta::prueba {

struct Linea {
  std::string dominio, mensaje;
  bool operator==(const Linea&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Linea& l);

// A record of the host's own: the domain "Orvesta".
Linea deOrvesta(std::string mensaje);

// Every record logged since the last vaciaRegistro(), in order.
std::vector<Linea> registro();
void vaciaRegistro();

// The copy of the fixture folder that this program's host reads its script from.
const std::filesystem::path& recursosDePrueba();

}  // namespace orvesta::prueba
