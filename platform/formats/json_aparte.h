#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/json.h"

namespace orvesta {

// A long text its owner keeps and lends to whoever answers with it, instead of a copy.
using TextoCompartido = std::shared_ptr<const std::string>;

// Lent texts by the name of the member each stands for.
using TextosAparte = std::vector<std::pair<std::string, TextoCompartido>>;

// A JSON value with some of its texts lent: each member named in `aparte` is null in `json`
// and stands for its text.
struct JsonConTextos {
  Json json;
  TextosAparte aparte;

  // The whole value, every lent text copied into its member.
  Json junto() const {
    Json todo = json;
    for (const auto& [nombre, texto] : aparte) todo[nombre] = *texto;
    return todo;
  }
};

}  // namespace orvesta
