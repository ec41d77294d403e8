#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ai/ia.h"

namespace orvesta {
namespace {

struct Caso {
  const char* ia;
  std::string pegada;
  std::optional<std::string> mensaje;  // none: the key looks right
};

// Twenty characters after `prefijo` reach any length asked.
std::string clave(const std::string& prefijo, std::size_t largo = 40) {
  std::string c = prefijo;
  while (c.size() < largo) c += static_cast<char>('a' + c.size() % 26);
  return c;
}

TEST(Rara, CadaForma) {
  const Caso casos[] = {
      // Right shapes.
      {"claude", clave("sk-ant-", 20), std::nullopt},
      {"openai", clave("sk-proj-"), std::nullopt},
      {"openrouter", clave("sk-or-v1-"), std::nullopt},
      {"gemini", clave("AIzaSy", 39), std::nullopt},
      // One character short, with and without a prefix to tell.
      {"claude", clave("sk-ant-", 19), "Eso no parece una clave de Claude. Empieza por sk-ant-"},
      {"openai", clave("sk-", 19), "Eso no parece una clave de ChatGPT. Empieza por sk-"},
      {"gemini", clave("AIza", 19), "Eso no parece una clave de Gemini."},
      // A space or a letter beyond ASCII in the middle, and control characters.
      {"openrouter", "sk-or-v1-abcd efghijklmnop",
       "Eso no parece una clave de OpenRouter. Empieza por sk-or-"},
      {"claude", "sk-ant-abcdefñghijklmnop",
       "Eso no parece una clave de Claude. Empieza por sk-ant-"},
      {"gemini", "AIzaSyabcdefghij\tklmnopq", "Eso no parece una clave de Gemini."},
      {"gemini", std::string("AIzaSyabcdefghij\x01klmnopq"), "Eso no parece una clave de Gemini."},
      // Without its own prefix.
      {"claude", clave("sk-or-v1-"), "Eso no parece una clave de Claude. Empieza por sk-ant-"},
      {"openrouter", clave("sk-ant-"), "Eso no parece una clave de OpenRouter. Empieza por sk-or-"},
      // Another provider's key where OpenAI's prefix also fits.
      {"openai", clave("sk-ant-api03-"), "Esa clave es de Claude, no de ChatGPT"},
      {"openai", clave("sk-or-v1-"), "Esa clave es de OpenRouter, no de ChatGPT"},
      {"gemini", clave("sk-ant-api03-"), "Esa clave es de Claude, no de Gemini"},
      {"gemini", clave("sk-or-v1-"), "Esa clave es de OpenRouter, no de Gemini"},
      {"gemini", clave("sk-proj-"), "Esa clave no es de Gemini"},
      // A provider not in the table.
      {"mistral", clave("sk-"), "Eso no parece una clave de mistral."},
      {"", clave("sk-"), "Eso no parece una clave de ."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ia) + " / " + c.pegada);
    EXPECT_EQ(IA::rara(c.ia, c.pegada), c.mensaje);
  }
}

TEST(Casas, LasCincoConSusRutas) {
  const Casas& t = IA::casas();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t.at("claude").base, "https://api.anthropic.com");
  EXPECT_EQ(t.at("gemini").base, "https://generativelanguage.googleapis.com/v1beta/openai");
  EXPECT_EQ(t.at("openrouter").base, "https://openrouter.ai/api");
  EXPECT_EQ(t.at("openrouter").prueba, "/v1/key");
  EXPECT_EQ(t.at("ollama").base, "http://localhost:11434");
  EXPECT_TRUE(t.at("ollama").sinClave);
  EXPECT_EQ(t.at("ollama").empresa, "");
  for (const auto& [ia, casa] : t) {
    if (ia == "ollama") continue;
    EXPECT_EQ(casa.base.rfind("https://", 0), 0u) << ia;
  }
}

TEST(Ficha, ClaudeAparteYLasDemasPorSuNombre) {
  EXPECT_EQ(IA::ficha("claude"), (Ficha{"com.kavrel.tovel.claude", "api"}));
  EXPECT_EQ(IA::ficha("openai"), (Ficha{"com.kavrel.tovel.ia", "openai"}));
  EXPECT_EQ(IA::ficha("cualquiera"), (Ficha{"com.kavrel.tovel.ia", "cualquiera"}));
}

}  // namespace
}  // namespace orvesta
