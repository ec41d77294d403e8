#include "platform/formats/base64.h"

#include <array>
#include <cstdint>

namespace orvesta::base64 {
namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kFuera = 0xFF;

constexpr std::array<std::uint8_t, 256> kValores = [] {
  std::array<std::uint8_t, 256> v{};
  v.fill(kFuera);
  for (std::uint8_t i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlfabeto[i])] = i;
  return v;
}();

std::uint8_t valor(char c) { return kValores[static_cast<unsigned char>(c)]; }

}  // namespace

void codifica(std::string_view bytes, std::string& salida) {
  const std::size_t antes = salida.size();
  salida.resize(antes + (bytes.size() + 2) / 3 * 4);
  char* o = salida.data() + antes;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 3; n -= 3, p += 3, o += 4) {
    const std::uint32_t g = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    o[0] = kAlfabeto[g >> 18];
    o[1] = kAlfabeto[(g >> 12) & 63];
    o[2] = kAlfabeto[(g >> 6) & 63];
    o[3] = kAlfabeto[g & 63];
  }
  if (n == 0) return;
  const std::uint32_t g = (std::uint32_t(p[0]) << 16) | (n == 2 ? std::uint32_t(p[1]) << 8 : 0);
  o[0] = kAlfabeto[g >> 18];
  o[1] = kAlfabeto[(g >> 12) & 63];
  o[2] = n == 2 ? kAlfabeto[(g >> 6) & 63] : '=';
  o[3] = '=';
}

std::optional<std::string> decodifica(std::string_view texto) {
  if (texto.size() % 4 != 0) return std::nullopt;
  std::size_t relleno = 0;
  if (!texto.empty() && texto.back() == '=') relleno = texto[texto.size() - 2] == '=' ? 2 : 1;
  std::string salida(texto.size() / 4 * 3 - relleno, '\0');
  auto* o = reinterpret_cast<unsigned char*>(salida.data());
  const char* p = texto.data();
  const std::size_t grupos = texto.size() / 4 - (relleno ? 1 : 0);
  std::uint8_t malos = 0;
  for (std::size_t i = 0; i < grupos; ++i, p += 4, o += 3) {
    const std::uint8_t a = valor(p[0]), b = valor(p[1]), c = valor(p[2]), d = valor(p[3]);
    // Out of the alphabet is 0xFF: its high bits show once at the end.
    malos |= a | b | c | d;
    const std::uint32_t g =
        (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
    o[0] = static_cast<unsigned char>(g >> 16);
    o[1] = static_cast<unsigned char>(g >> 8);
    o[2] = static_cast<unsigned char>(g);
  }
  if (malos & 0xC0) return std::nullopt;
  if (relleno) {
    const std::uint8_t a = valor(p[0]), b = valor(p[1]);
    const std::uint8_t c = relleno == 1 ? valor(p[2]) : 0;
    if ((a | b | c) & 0xC0) return std::nullopt;
    // The bits after the last byte must be zero.
    if (relleno == 2 ? (b & 0x0F) != 0 : (c & 0x03) != 0) return std::nullopt;
    o[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    if (relleno == 1) o[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
  }
  return salida;
}

}  // namespace orvesta::base64
