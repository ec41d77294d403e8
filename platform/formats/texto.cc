#include "platform/formats/texto.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace orvesta::texto {
namespace {

// Calls `cada` with the UTF-16 offset after each character until it returns false.
template <typename F>
void recorre(const icu::UnicodeString& u, F cada) {
  UErrorCode estado = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), estado));
  if (U_FAILURE(estado) || !it) {
    // Without break rules, count code points: wrong for clusters, never for plain letters.
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
      if (!cada(u.moveIndex32(i, 1))) return;
    return;
  }
  it->setText(u);
  it->first();
  for (int32_t fin = it->next(); fin != icu::BreakIterator::DONE; fin = it->next())
    if (!cada(fin)) return;
}

}  // namespace

std::size_t caracteres(std::string_view utf8) {
  const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  std::size_t n = 0;
  recorre(u, [&](int32_t) {
    ++n;
    return true;
  });
  return n;
}

std::string primeros(std::string_view utf8, std::size_t n) {
  const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  int32_t corte = u.length();
  std::size_t contados = 0;
  if (n == 0) {
    corte = 0;
  } else {
    recorre(u, [&](int32_t fin) {
      if (++contados < n) return true;
      corte = fin;
      return false;
    });
  }
  if (corte == u.length()) return std::string(utf8);
  std::string salida;
  u.tempSubString(0, corte).toUTF8String(salida);
  return salida;
}

}  // namespace orvesta::texto
