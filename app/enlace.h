#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvesta {

// What a link of the "orvesta" scheme asks for: text to capture, or a place of the page.
struct Enlace {
  enum class Tipo { apunta, ir };
  Tipo tipo;
  std::string valor;  // the text to capture, or the destination
  bool operator==(const Enlace&) const = default;
};

// orvesta://apunta?texto=… captures that text; orvesta://proyecto/<nombre> goes to
// "proyecto:<nombre>"; any other host goes to the host itself. Nothing for a URL without a
// host or one that does not parse.
std::optional<Enlace> leeEnlace(std::string_view url);

}  // namespace orvesta
