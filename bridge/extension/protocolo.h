#pragma once

// What travels between the page's process and the host over WebKit's user messages.
namespace orvesta::tovel {

// A message: named "tovel", its parameters the body's JSON text as bytes ("ay"). An empty
// text stands for a body JSON could not carry.
inline constexpr char kNombre[] = "tovel";

// The reply: (ok, bytes). ok: the bytes are the value's JSON text, empty for no value;
// not ok: the bytes are the error text the promise is rejected with.
inline constexpr char kTipoRespuesta[] = "(bay)";

// What the page is told when the host sent no reply at all.
inline constexpr char kSinRespuesta[] = "sin respuesta";

}  // namespace orvesta::tovel
