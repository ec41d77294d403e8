#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvesta {

// One AI provider: where its endpoints are and what its keys look like.
struct Casa {
  std::string nombre;   // shown to the user and used in every message
  std::string empresa;  // who receives the key
  std::string base;     // scheme, host, port and an optional path prefix
  std::string chat;
  std::string modelos;
  std::optional<std::string> prueba;  // the key test's own path; none: `modelos`
  std::string empieza;                // the fixed prefix of its keys; empty when none
  bool sinClave = false;              // a server on the user's own machine
};

// Provider key ("claude", "openai", ...) to provider.
using Casas = std::map<std::string, Casa, std::less<>>;

// The five providers, with the origins this build was configured with.
const Casas& casas();

// The same table with every origin replaced by `origen` (scheme://host:port), the path prefixes
// kept: how tests point every provider at a server of their own.
Casas casasEn(const std::string& origen);

// The key shape check, for a key already trimmed: none when it looks right, else the message.
std::optional<std::string> rara(const Casas& tabla, std::string_view ia, std::string_view pegada);

}  // namespace orvesta
