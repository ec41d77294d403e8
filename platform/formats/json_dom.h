#pragma once

#include <string>
#include <string_view>

#include <simdjson.h>

#include "platform/formats/json.h"

// Parsing into simdjson's tree, for the code that reads JSON without building one of its own.
namespace orvesta {

// Parses `texto` with `parser`, refusing (DEPTH_ERROR) objects and arrays nested more than
// `profundidad` deep, the whole text counting as one. simdjson takes no integer outside 64 bits,
// which JSON allows and JSON.stringify writes (2e19 comes out as 20000000000000000000): a text it
// refuses for a number is parsed again with such integers as doubles.
simdjson::simdjson_result<simdjson::dom::element> analiza(simdjson::dom::parser& parser,
                                                          std::string_view texto,
                                                          std::size_t profundidad = kProfundidad);
// The same; a text with room for simdjson's padding after its end is read in place, not copied.
simdjson::simdjson_result<simdjson::dom::element> analiza(simdjson::dom::parser& parser,
                                                          const std::string& texto,
                                                          std::size_t profundidad = kProfundidad);

}  // namespace orvesta
