#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace simdjson::dom {
class parser;
}

namespace orvesta {

// JSON values inside the host: the page's message bodies, the replies, the records we build.
using Json = nlohmann::json;

// How deep objects and arrays may nest in a data document, the document itself counting as one,
// and in each field of a bridge message, the field's value counting as one. The page's messages,
// the store and the logic core all take this much and no more.
inline constexpr std::size_t kProfundidad = 1024;

// Parses a whole JSON text (strict: valid UTF-8, one value, nothing after it), taking what
// JSON.parse takes besides: a repeated key by its last value, integers beyond 64 bits (as
// doubles) and halves of surrogate pairs (as U+FFFD). Its members may nest kProfundidad deep,
// as a message's fields do, so the whole text one level more.
// Parsing goes through simdjson because data documents can be megabytes long.
std::optional<Json> leeJson(std::string_view texto);

// True when `texto` is one complete JSON value and valid UTF-8, nested at most kProfundidad deep,
// without building a tree.
bool esJson(std::string_view texto);

bool esUtf8(std::string_view texto);

// A copy of `texto` with room after its end for the parser's padding, so that a long text
// handed on as a JSON document is checked in place rather than copied once more.
std::string conHolgura(std::string_view texto);

// This thread's simdjson parser, for code that reads JSON without building a tree.
simdjson::dom::parser& analizador();

// The integer a JSON number stands for when it is exactly one (2 and 2.0, not 2.5 nor 1e300).
std::optional<std::int64_t> enteroExacto(const Json& valor);

}  // namespace orvesta
