#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvesta {

// The renderer's helper at work: one document laid out by WebKit in an off-screen view of this
// process, printed, and the print's first page redrawn onto one page of the final size (see
// Imprenta for the page). The document comes whole, its typeface already in place.
//
// The document runs none of its own scripts, loads nothing but data: addresses and follows no
// navigation.
//
// Work starts at construction and ends with `fin`, called exactly once on the main loop: the PDF
// bytes, or nothing. A drawing destroyed before then stops and never calls `fin`. Needs GTK
// initialised.
class Dibujo {
 public:
  using Fin = std::function<void(std::optional<std::string> pdf)>;

  Dibujo(std::string_view documento, Fin fin);
  ~Dibujo();
  Dibujo(const Dibujo&) = delete;
  Dibujo& operator=(const Dibujo&) = delete;

 private:
  struct Obra;
  std::unique_ptr<Obra> obra_;
};

}  // namespace orvesta
