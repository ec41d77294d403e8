#include "menubar/texto.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace orvesta {

namespace {

// Offsets (in UTF-16 units) of every grapheme boundary after the start.
std::vector<int32_t> cortes(const icu::UnicodeString& u) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), error));
  std::vector<int32_t> salida;
  if (U_FAILURE(error)) {
    // Without ICU's data each code unit counts; never happens with a sane installation.
    for (int32_t i = 1; i <= u.length(); ++i) salida.push_back(i);
    return salida;
  }
  it->setText(u);
  it->first();
  for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) salida.push_back(p);
  return salida;
}

icu::UnicodeString unicode(std::string_view texto) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size())));
}

bool blanco(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t caracteres(std::string_view texto) { return cortes(unicode(texto)).size(); }

std::string acorta(std::string_view texto) {
  const icu::UnicodeString u = unicode(texto);
  const auto limites = cortes(u);
  if (limites.size() < 39) return std::string(texto);
  std::string pieza;
  u.tempSubString(0, limites[36]).toUTF8String(pieza);
  std::size_t a = 0, b = pieza.size();
  while (a < b && blanco(pieza[a])) ++a;
  while (b > a && blanco(pieza[b - 1])) --b;
  return pieza.substr(a, b - a) + "\u2026";
}

}  // namespace orvesta
