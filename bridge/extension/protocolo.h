#pragma once

// What travels between the page's process and the host over WebKit's user messages.
namespace orvesta::tovel {

// A message: named "tovel", its parameters the body's JSON text as bytes ("ay"); an empty text
// stands for a body JSON could not carry. A body with long texts among its top-level members
// sends (bytes, aside) instead: `aside` carries those texts unescaped, as pairs (member name,
// text) of UTF-8 bytes, and in the JSON those members are null. A 10 MB data document then
// costs neither escaping nor parsing.
inline constexpr char kNombre[] = "tovel";
inline constexpr char kTipoMensaje[] = "(ayaay)";

// The reply: (ok, bytes, aside). ok: the bytes are the value's JSON text, empty for no value;
// not ok: the bytes are the error text the promise is rejected with. `aside` as in a message,
// for the value's top-level members.
inline constexpr char kTipoRespuesta[] = "(bayaay)";

// Texts from this length on travel aside.
inline constexpr unsigned long kAparteDesde = 64 * 1024;

// What the page is told when the host sent no reply at all.
inline constexpr char kSinRespuesta[] = "sin respuesta";

}  // namespace orvesta::tovel
