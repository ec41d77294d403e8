/*
 * Builds the address that marks a copy of an agenda item, and recognises such copies later by the
 * scheme alone, without looking at the rest.
 */
#include "calendar/direccion.h"

#include <glib.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvesta::direccion {
namespace {

constexpr char kCifras[] = "0123456789ABCDEF";

void codifica(std::string& r, std::string_view bytes) {
  for (unsigned char b : bytes) {
    r += '%';
    r += kCifras[b >> 4];
    r += kCifras[b & 0xF];
  }
}

}  // namespace

std::optional<std::string> deSuyo(std::string_view id) {
  std::string r = "orvesta://agenda/";
  const auto* s = reinterpret_cast<const uint8_t*>(id.data());
  const auto n = static_cast<int32_t>(id.size());
  for (int32_t i = 0; i < n;) {
    const int32_t desde = i;
    UChar32 c;
    // U8_NEXT moves i past what it read and makes c negative for malformed UTF-8. The slice from
    // desde to i is therefore exactly the bytes consumed, and malformed ones are percent-encoded
    // instead of ending the loop.
    U8_NEXT(s, i, n, c);
    const std::string_view bytes = id.substr(desde, i - desde);
    if (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)))
      r += bytes;
    else
      codifica(r, bytes);
  }
  if (!g_uri_is_valid(r.c_str(), G_URI_FLAGS_NONE, nullptr)) return std::nullopt;
  return r;
}

bool esCopia(const std::optional<std::string>& url) {
  if (!url) return false;
  const std::string_view u = *url;
  // Without a colon there is no scheme, so the bare text "orvesta" does not count.
  const auto dos = u.find(':');
  if (dos == std::string_view::npos) return false;
  const std::string_view esquema = u.substr(0, dos);
  return esquema == "orvesta" || esquema == "tovel";
}

}  // namespace orvesta::direccion
