#include "platform/files/nombre.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace orvesta {
namespace {

constexpr std::size_t kMaximo = 90;

// The user-perceived characters of `u`, as [inicio, fin) offsets in UTF-16 units.
std::vector<std::pair<int32_t, int32_t>> caracteres(const icu::UnicodeString& u) {
  std::vector<std::pair<int32_t, int32_t>> salida;
  UErrorCode estado = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), estado));
  if (U_FAILURE(estado) || !it) {
    // Without break rules, code points: wrong for clusters, never for plain letters.
    for (int32_t i = 0; i < u.length();) {
      const int32_t fin = u.moveIndex32(i, 1);
      salida.emplace_back(i, fin);
      i = fin;
    }
    return salida;
  }
  it->setText(u);
  int32_t inicio = it->first();
  for (int32_t fin = it->next(); fin != icu::BreakIterator::DONE; fin = it->next()) {
    salida.emplace_back(inicio, fin);
    inicio = fin;
  }
  return salida;
}

bool reemplazable(const icu::UnicodeString& c) {
  if (c.length() == 1) {
    switch (c[0]) {
      case u'/':
      case u':':
      case u'\\':
      case u'\n':
      case u'\t':
      case u'\0':
        return true;
    }
    return false;
  }
  // Only these two code points can never be part of a name on this system.
  return c.indexOf(char16_t(u'/')) >= 0 || c.indexOf(char16_t(u'\0')) >= 0;
}

bool recortable(const icu::UnicodeString& c) {
  return c.length() == 1 && (c[0] == u'.' || c[0] == u' ');
}

}  // namespace

std::string limpio(std::string_view nombre) {
  const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(nombre.data(), nombre.size()));
  std::vector<icu::UnicodeString> letras;
  for (const auto& [inicio, fin] : caracteres(u)) {
    if (letras.size() == kMaximo) break;
    icu::UnicodeString c = u.tempSubStringBetween(inicio, fin);
    letras.push_back(reemplazable(c) ? icu::UnicodeString(u'-') : c);
  }
  std::size_t desde = 0, hasta = letras.size();
  while (desde < hasta && recortable(letras[desde])) ++desde;
  while (hasta > desde && recortable(letras[hasta - 1])) --hasta;
  icu::UnicodeString junto;
  for (std::size_t i = desde; i < hasta; ++i) junto.append(letras[i]);
  std::string salida;
  junto.toUTF8String(salida);
  return salida;
}

bool esCarpeta(std::string_view ruta) {
  if (!ruta.starts_with('/')) return false;
  if (ruta.find('\0') != std::string_view::npos) return false;
  constexpr std::string_view kPaquete = ".app";
  if (ruta.size() >= kPaquete.size()) {
    const std::string_view fin = ruta.substr(ruta.size() - kPaquete.size());
    bool igual = true;
    for (std::size_t i = 0; i < kPaquete.size(); ++i) {
      char c = fin[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      igual = igual && c == kPaquete[i];
    }
    if (igual) return false;
  }
  // This desktop has no file packages: a folder is a folder.
  struct stat st {};
  const std::string camino(ruta);
  return ::stat(camino.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace orvesta
