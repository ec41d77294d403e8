#include "ai/casa.h"

#include <algorithm>

namespace orvesta {
namespace {

// The build's origins (scheme://host[:port]); the path prefixes belong to the table.
Casas tabla(const std::string& claude, const std::string& openai, const std::string& gemini,
            const std::string& openrouter, const std::string& ollama) {
  return {
      {"claude",
       {"Claude", "Anthropic", claude, "/v1/messages", "/v1/models?limit=100", std::nullopt,
        "sk-ant-", false}},
      {"openai",
       {"ChatGPT", "OpenAI", openai, "/v1/responses", "/v1/models", std::nullopt, "sk-", false}},
      {"gemini",
       {"Gemini", "Google", gemini + "/v1beta/openai", "/chat/completions", "/models", std::nullopt,
        "", false}},
      {"openrouter",
       {"OpenRouter", "OpenRouter", openrouter + "/api", "/v1/chat/completions",
        "/v1/models?supported_parameters=tools", "/v1/key", "sk-or-", false}},
      {"ollama", {"Ollama", "", ollama, "/api/chat", "/api/tags", std::nullopt, "", true}},
  };
}

bool empiezaPor(std::string_view texto, std::string_view prefijo) {
  return texto.substr(0, prefijo.size()) == prefijo;
}

// Twenty characters or more, all ASCII, none of them white space.
bool pareceClave(std::string_view pegada) {
  return pegada.size() >= 20 && std::all_of(pegada.begin(), pegada.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return u > 0x20 && u < 0x7f;
         });
}

}  // namespace

const Casas& casas() {
  static const Casas t = tabla(ORVESTA_IA_CLAUDE, ORVESTA_IA_OPENAI, ORVESTA_IA_GEMINI,
                               ORVESTA_IA_OPENROUTER, ORVESTA_IA_OLLAMA);
  return t;
}

Casas casasEn(const std::string& origen) { return tabla(origen, origen, origen, origen, origen); }

std::optional<std::string> rara(const Casas& tabla, std::string_view ia, std::string_view pegada) {
  const auto it = tabla.find(ia);
  if (it == tabla.end()) return "Eso no parece una clave de " + std::string(ia) + ".";
  const Casa& casa = it->second;
  if (pareceClave(pegada) && empiezaPor(pegada, casa.empieza)) {
    // A longer prefix that holds this one names the key's real owner (OpenAI's is the start of
    // the other two).
    const auto propia = casa.empieza.size();
    for (const auto& [clave, otra] : tabla) {
      if (clave == it->first) continue;
      const auto ajena = otra.empieza.size();
      const bool candidata = (propia > 2 && propia < ajena) || (propia <= 2 && ajena > 3);
      if (candidata && empiezaPor(pegada, otra.empieza))
        return "Esa clave es de " + otra.nombre + ", no de " + casa.nombre;
    }
    if (it->first == "gemini") {
      const auto openai = tabla.find("openai");
      if (openai != tabla.end() && empiezaPor(pegada, openai->second.empieza))
        return std::string("Esa clave no es de Gemini");
    }
    return std::nullopt;
  }
  std::string texto = "Eso no parece una clave de " + casa.nombre + ".";
  if (!casa.empieza.empty()) texto += " Empieza por " + casa.empieza;
  return texto;
}

}  // namespace orvesta
