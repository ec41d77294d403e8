#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/formats/json_aparte.h"

// The data document: the whole of the user's data, one JSON object. The host reads only its
// integral member "rev".
namespace orvesta {

// The "rev" of a valid data document: a JSON object whose member "rev" is an integral number.
// Nothing for any other text.
std::optional<std::int64_t> rev(std::string_view texto);
// The same, read in place when the text has room for the parser's padding after its end (as
// archivo::lee leaves it), not copied.
std::optional<std::int64_t> revEnSitio(const std::string& texto);
// The same for bytes read from a file: nothing unless they are valid UTF-8.
std::optional<std::int64_t> revDeBytes(const std::string& bytes);

// A data text as the store holds it: its bytes, shared rather than copied, and its "rev" when
// it is a valid document.
struct Documento {
  TextoCompartido texto = std::make_shared<const std::string>();
  std::optional<std::int64_t> rev;
};

}  // namespace orvesta
