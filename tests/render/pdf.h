#pragma once

#include <optional>
#include <string>
#include <vector>

// What a test reads back from a PDF, through poppler.
namespace orvesta::prueba {

struct Pdf {
  int paginas = 0;
  double ancho = 0, alto = 0;            // the first page, in points
  std::string texto;                     // the first page's text
  double primeraLinea = 0;               // the top of the highest character, in points
  double ultimaLinea = 0;                // the bottom of the lowest character, in points
  std::vector<std::string> tipografias;  // the names of the fonts used
  bool todasIncrustadas = true;          // every font used is embedded
};

// Nothing when the bytes are not a PDF.
std::optional<Pdf> lee(const std::string& bytes);

}  // namespace orvesta::prueba
