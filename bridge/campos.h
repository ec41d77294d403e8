#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/formats/json.h"

// Reading a command's fields: a field is kept only when its value has the expected kind;
// a missing key or another kind gives the default.
namespace orvesta::campos {

std::string texto(const Json& cuerpo, std::string_view clave, std::string_view porDefecto = "");
bool booleano(const Json& cuerpo, std::string_view clave);
// A number that is an exact integer; any other number counts as missing.
std::int64_t entero(const Json& cuerpo, std::string_view clave);

}  // namespace orvesta::campos
