#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "tests/ai/proveedor.h"
#include "tests/comun/aislado.h"
#include "tests/comun/crudo.h"
#include "tests/fakes/llavero.h"
#include "tests/fakes/pide_clave.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::Guion;
using prueba::hasta;
using prueba::Proveedor;

const std::string kClaude = "sk-ant-api03-abcdefghijklmnopqrstuvwxyz";
const std::string kOpenAI = "sk-proj-abcdefghijklmnopqrstuvwxyz";
const std::string kGemini = "AIzaSyAbcdefghijklmnopqrstuvwxyz012345";
const std::string kOpenRouter = "sk-or-v1-abcdefghijklmnopqrstuvwxyz";

// Every provider of the table played by one server on 127.0.0.1.
class IATest : public ::testing::Test {
 protected:
  IATest() { ia = haz(servidor.origen()); }

  std::unique_ptr<IA> haz(const std::string& origen,
                          std::chrono::milliseconds plazo = std::chrono::milliseconds(400)) {
    OpcionesIA o;
    o.casas = casasEn(origen);
    o.webOllama = "ollama.example";
    o.plazo = plazo;
    o.plazoSinClave = 600ms;
    o.espera = [this](int s) {
      esperas.push_back(s);
      return 1ms;
    };
    return std::make_unique<IA>(llavero, dialogo, std::move(o));
  }

  void guarda(const std::string& ia, const std::string& clave) {
    llavero.items[LlaveroFalso::clave(IA::ficha(ia))] = {"", clave};
  }

  // Runs `llama` and waits for its reply, checking that there is exactly one.
  Json responde(const std::function<void(ConexionIA::Responde)>& llama) {
    return prueba::respuestaUnica(llama);
  }
  Json pregunta(const std::string& ia, const std::string& cuerpo, int intento = 0) {
    return responde([&](auto r) { this->ia->pregunta(ia, cuerpo, intento, r); });
  }
  Json modelos(const std::string& ia) {
    return responde([&](auto r) { this->ia->modelos(ia, r); });
  }
  // Connects with the dialog answered by `pegada` (none: "Cancelar").
  Json conecta(const std::string& ia, std::optional<std::string> pegada) {
    return responde([&](auto r) {
      this->ia->conecta(ia, r);
      if (dialogo.abierta) dialogo.contesta(pegada);
    });
  }

  Proveedor servidor;
  LlaveroFalso llavero;
  PideClaveFalsa dialogo;
  std::vector<int> esperas;
  std::unique_ptr<IA> ia;
};

// An origin where nothing listens.
std::string cerrado() {
  Proveedor p;
  return p.origen();
}

TEST_F(IATest, CadaProveedorRecibeSusCabecerasYSuRuta) {
  struct Caso {
    const char* ia;
    std::string clave;
    const char* chat;
    const char* modelos;
  };
  const Caso casos[] = {
      {"claude", kClaude, "/v1/messages", "/v1/models?limit=100"},
      {"openai", kOpenAI, "/v1/responses", "/v1/models"},
      {"gemini", kGemini, "/v1beta/openai/chat/completions", "/v1beta/openai/models"},
      {"openrouter", kOpenRouter, "/api/v1/chat/completions",
       "/api/v1/models?supported_parameters=tools"},
      {"ollama", "", "/api/chat", "/api/tags"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ia);
    if (!c.clave.empty()) guarda(c.ia, c.clave);
    servidor.recibidas.clear();
    const std::string cuerpo = R"({"model":"m","messages":[{"role":"user","content":"Hola ñ"}]})";
    EXPECT_EQ(pregunta(c.ia, cuerpo), (Json{{"estado", 200}, {"json", "{}"}}));
    EXPECT_EQ(modelos(c.ia), (Json{{"ok", true}, {"json", "{}"}}));
    ASSERT_EQ(servidor.recibidas.size(), 2u);
    const auto& chat = servidor.recibidas[0];
    const auto& lista = servidor.recibidas[1];
    EXPECT_EQ(chat.metodo, "POST");
    EXPECT_EQ(chat.ruta, c.chat);
    EXPECT_EQ(chat.cuerpo, cuerpo);
    EXPECT_EQ(lista.metodo, "GET");
    EXPECT_EQ(lista.ruta, c.modelos);
    EXPECT_EQ(lista.cuerpo, "");
    for (const auto* r : {&chat, &lista}) {
      EXPECT_EQ(r->cabeceras.at("content-type"), "application/json");
      EXPECT_FALSE(r->tiene("cookie"));
      const std::string ia = c.ia;
      if (ia == "claude") {
        EXPECT_EQ(r->cabeceras.at("x-api-key"), kClaude);
        EXPECT_EQ(r->cabeceras.at("anthropic-version"), "2026-10-21");
        EXPECT_EQ(r->cabeceras.at("anthropic-beta"), "server-side-fallback-2026-07-01");
        EXPECT_FALSE(r->tiene("authorization"));
      } else if (ia == "ollama") {
        EXPECT_FALSE(r->tiene("authorization"));
        EXPECT_FALSE(r->tiene("x-api-key"));
      } else {
        EXPECT_EQ(r->cabeceras.at("authorization"), "Bearer " + c.clave);
        EXPECT_FALSE(r->tiene("x-api-key"));
        EXPECT_FALSE(r->tiene("anthropic-version"));
      }
    }
  }
}

TEST_F(IATest, LaPruebaDeLaClaveSegunLoQueContesta) {
  struct Caso {
    int estado;
    Json respuesta;
  };
  const Caso casos[] = {
      {200, {{"ok", true}}},
      {400, {{"error", "Claude no acepta esa clave"}}},
      {401, {{"error", "Claude no acepta esa clave"}}},
      {402, {{"error", "Claude no responde bien (402). Prueba más tarde"}}},
      {403, {{"error", "Claude no acepta esa clave"}}},
      {500, {{"error", "Claude no responde bien (500). Prueba más tarde"}}},
      {204, {{"error", "Claude no responde bien (204). Prueba más tarde"}}},
      {301, {{"error", "Claude no responde bien (301). Prueba más tarde"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    guarda("claude", "sk-ant-la-de-antes-abcdefghijk");
    servidor.recibidas.clear();
    servidor.guion = {Guion{c.estado, "{}", {{"Location", servidor.origen() + "/otra"}}}};
    EXPECT_EQ(conecta("claude", kClaude), c.respuesta);
    ASSERT_EQ(servidor.recibidas.size(), 1u);  // a redirect is never followed
    EXPECT_EQ(servidor.recibidas[0].metodo, "GET");
    EXPECT_EQ(servidor.recibidas[0].ruta, "/v1/models?limit=100");
    EXPECT_EQ(servidor.recibidas[0].cabeceras.at("x-api-key"), kClaude);
    // Stored only after a 200; a failed test keeps the key there was.
    EXPECT_EQ(ia->clave("claude"), c.estado == 200 ? kClaude : "sk-ant-la-de-antes-abcdefghijk");
  }
}

TEST_F(IATest, ElDialogoPideYLaClaveLlegaLimpia) {
  EXPECT_EQ(conecta("openrouter", "  " + kOpenRouter + "\n"), (Json{{"ok", true}}));
  ASSERT_EQ(dialogo.pedidas.size(), 1u);
  EXPECT_EQ(dialogo.pedidas[0].mensaje, "Pega tu clave de OpenRouter");
  EXPECT_EQ(dialogo.pedidas[0].explica,
            "Se guarda en el llavero de este equipo y solo se envía a OpenRouter.");
  EXPECT_EQ(dialogo.pedidas[0].marcador, "sk-or-…");
  ASSERT_EQ(servidor.recibidas.size(), 1u);
  EXPECT_EQ(servidor.recibidas[0].ruta, "/api/v1/key");
  EXPECT_EQ(servidor.recibidas[0].cabeceras.at("authorization"), "Bearer " + kOpenRouter);
  const auto& item = llavero.items.at({"com.kavrel.tovel.ia", "openrouter"});
  EXPECT_EQ(item.secreto, kOpenRouter);
  EXPECT_EQ(item.etiqueta, "Orvesta: clave de OpenRouter");

  EXPECT_EQ(conecta("gemini", std::nullopt), Json::object());
  EXPECT_EQ(dialogo.pedidas.back().marcador, "Tu clave");
  EXPECT_EQ(dialogo.pedidas.back().explica,
            "Se guarda en el llavero de este equipo y solo se envía a Google.");
  EXPECT_EQ(servidor.recibidas.size(), 1u);
}

TEST_F(IATest, ConectarSinLlegarAProbar) {
  // A key of the wrong shape, an unknown provider, a keyring that refuses: no key is kept.
  EXPECT_EQ(conecta("openai", "sk-ant-api03-abcdefghijklmnopqrstuvwxyz"),
            (Json{{"error", "Esa clave es de Claude, no de ChatGPT"}}));
  EXPECT_EQ(conecta("mistral", kOpenAI), (Json{{"error", "No conozco esa IA"}}));
  EXPECT_TRUE(servidor.recibidas.empty());
  llavero.rechaza = true;
  EXPECT_EQ(conecta("openai", kOpenAI), (Json{{"error", "No se ha podido guardar en el llavero"}}));
  EXPECT_EQ(ia->clave("openai"), std::nullopt);
  // "ollama" asks for nothing: it lists the models.
  servidor.recibidas.clear();
  servidor.guion = {Guion{200, R"({"models":[]})"}};
  EXPECT_EQ(conecta("ollama", std::nullopt), (Json{{"ok", true}, {"json", R"({"models":[]})"}}));
  EXPECT_EQ(dialogo.pedidas.size(), 2u);
  ASSERT_EQ(servidor.recibidas.size(), 1u);
  EXPECT_EQ(servidor.recibidas[0].ruta, "/api/tags");
}

TEST_F(IATest, SinConexion) {
  ia = haz(cerrado());
  guarda("claude", kClaude);
  EXPECT_EQ(conecta("claude", kClaude), (Json{{"error", "Sin conexión. Prueba otra vez"}}));
  EXPECT_EQ(pregunta("claude", "{}"),
            (Json{{"error", "Sin conexión con Claude. Mira tu internet y prueba otra vez."}}));
  const Json sinOllama = {
      {"error",
       "No encuentro Ollama abierto. Instálalo desde ollama.example, ábrelo y prueba "
       "otra vez."}};
  EXPECT_EQ(pregunta("ollama", "{}"), sinOllama);
  EXPECT_EQ(modelos("ollama"), sinOllama);
  EXPECT_EQ(modelos("claude"), (Json{{"error", "No he podido ver los modelos de Claude"}}));
}

TEST_F(IATest, LaListaDeModelos) {
  guarda("openai", kOpenAI);
  const std::string lista = R"({"data":[{"id":"b"},{"id":"a"}]})";
  servidor.guion = {Guion{200, lista}, Guion{200, ""}, Guion{200, "\xff\xfe{"}, Guion{500, "{}"}};
  EXPECT_EQ(modelos("openai"), (Json{{"ok", true}, {"json", lista}}));
  EXPECT_EQ(modelos("openai"), (Json{{"ok", true}, {"json", ""}}));
  EXPECT_EQ(modelos("openai"), (Json{{"ok", true}, {"json", "{}"}}));
  EXPECT_EQ(modelos("openai"), (Json{{"error", "No he podido ver los modelos de ChatGPT"}}));
  servidor.recibidas.clear();
  EXPECT_EQ(modelos("claude"), (Json{{"error", "Falta la clave"}}));
  EXPECT_EQ(modelos("mistral"), (Json{{"error", "Falta la clave"}}));
  EXPECT_TRUE(servidor.recibidas.empty());
}

TEST_F(IATest, PreguntarDevuelveLoQueContesta) {
  guarda("claude", kClaude);
  servidor.guion = {Guion{200, R"({"content":"hola"})"}, Guion{401, R"({"e":1})"}, Guion{404, "no"},
                    Guion{400, "\xc3("}};
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 200}, {"json", R"({"content":"hola"})"}}));
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 401}, {"json", R"({"e":1})"}}));
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 404}, {"json", "no"}}));
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 400}, {"json", "{}"}}));
  EXPECT_EQ(servidor.recibidas.size(), 4u);
  EXPECT_TRUE(esperas.empty());
  servidor.recibidas.clear();
  EXPECT_EQ(pregunta("openai", "{}"),
            (Json{{"error", "No encuentro tu clave de ChatGPT. Conéctala otra vez en Ajustes."}}));
  EXPECT_EQ(pregunta("mistral", "{}"), (Json{{"error", "No conozco esa IA"}}));
  EXPECT_TRUE(servidor.recibidas.empty());
}

// What the keyring holds goes into a header only when it is shaped as a key typed in: anything
// else answers as no key, and nothing is sent.
TEST_F(IATest, UnaClaveGuardadaRaraEsComoNingunaClave) {
  const struct {
    const char* nombre;
    std::string guardada;
  } casos[] = {
      {"un salto de línea", kClaude + "\r\nX-Otra: 1"},
      {"un salto al final y algo detrás", kClaude + "\nx"},
      {"un NUL", kClaude.substr(0, 12) + std::string(1, '\0') + kClaude.substr(12)},
      {"un carácter de control", kClaude + "\x7f"},
      {"corta", "sk-ant-corta"},
      {"de otro proveedor", kOpenRouter},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    guarda("claude", c.guardada);
    servidor.recibidas.clear();
    EXPECT_EQ(ia->clave("claude"), std::nullopt);
    EXPECT_EQ(pregunta("claude", "{}"),
              (Json{{"error", "No encuentro tu clave de Claude. Conéctala otra vez en Ajustes."}}));
    EXPECT_EQ(modelos("claude"), (Json{{"error", "Falta la clave"}}));
    EXPECT_TRUE(servidor.recibidas.empty());
  }
  // White space around a good key is trimmed, as when it is typed in.
  guarda("claude", "  " + kClaude + "\n");
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 200}, {"json", "{}"}}));
  ASSERT_EQ(servidor.recibidas.size(), 1u);
  EXPECT_EQ(servidor.recibidas[0].cabeceras.at("x-api-key"), kClaude);
}

TEST_F(IATest, LosReintentos) {
  struct Caso {
    const char* nombre;
    int intento;
    std::vector<Guion> guion;
    std::vector<int> esperas;
    int estado;        // of the reply
    const char* json;  // of the reply
  };
  using prueba::Cabeceras;
  auto tras = [](const char* v) { return Cabeceras{{"Retry-After", v}}; };
  const Caso casos[] = {
      {"retry-after 7", 0, {{429, "a", tras("7")}, {200, "b"}}, {7}, 200, "b"},
      {"503 tres veces", 0, {{503, "1"}, {503, "2"}, {503, "3"}}, {1, 3}, 503, "3"},
      {"retry-after 120", 0, {{500, "a", tras("120")}, {200, "b"}}, {20}, 200, "b"},
      {"retry-after 0", 0, {{502, "a", tras("0")}, {200, "b"}}, {1}, 200, "b"},
      {"una fecha",
       0,
       {{529, "a", tras("Wed, 21 Oct 2026 07:28:00 GMT")},
        {529, "b", tras("Wed, 21 Oct 2026 07:28:00 GMT")},
        {200, "c"}},
       {1, 3},
       200,
       "c"},
      {"medio segundo", 1, {{503, "a", tras("7.5")}, {200, "b"}}, {3}, 200, "b"},
      {"401 a la primera", 0, {{401, "a"}, {200, "b"}}, {}, 401, "a"},
      {"el intento 2", 2, {{503, "a"}, {200, "b"}}, {}, 503, "a"},
  };
  guarda("gemini", kGemini);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    servidor.recibidas.clear();
    esperas.clear();
    servidor.guion.assign(c.guion.begin(), c.guion.end());
    const std::string cuerpo = "{\"n\":\"" + std::string(c.nombre) + "\"}";
    EXPECT_EQ(pregunta("gemini", cuerpo, c.intento),
              (Json{{"estado", c.estado}, {"json", c.json}}));
    EXPECT_EQ(esperas, c.esperas);
    EXPECT_EQ(servidor.recibidas.size(), c.esperas.size() + 1);
    for (const auto& r : servidor.recibidas) EXPECT_EQ(r.cuerpo, cuerpo);
    servidor.guion.clear();
  }
}

TEST_F(IATest, UnaEsperaDeVerdad) {
  ia.reset();
  OpcionesIA o;
  o.casas = casasEn(servidor.origen());
  ia = std::make_unique<IA>(llavero, dialogo, std::move(o));
  guarda("claude", kClaude);
  servidor.guion = {Guion{429, "a", {{"Retry-After", "1"}}}};
  EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 200}, {"json", "{}"}}));
  ASSERT_EQ(servidor.recibidas.size(), 2u);
  EXPECT_GE(servidor.recibidas[1].cuando - servidor.recibidas[0].cuando, 950ms);
}

TEST_F(IATest, SalirDuranteUnaEsperaNoContestaNada) {
  ia.reset();
  OpcionesIA o;
  o.casas = casasEn(servidor.origen());
  o.espera = [](int) { return 60s; };
  ia = std::make_unique<IA>(llavero, dialogo, std::move(o));
  guarda("claude", kClaude);
  servidor.guion = {Guion{503, "a"}};
  int veces = 0;
  ia->pregunta("claude", "{}", 0, [&](Json) { ++veces; });
  ASSERT_TRUE(hasta([&] { return ia->esperando() == 1; }));
  ia.reset();
  prueba::unRato();
  EXPECT_EQ(veces, 0);
  EXPECT_EQ(servidor.recibidas.size(), 1u);

  // And with a request in flight.
  ia = haz(servidor.origen());
  servidor.guion = {Guion{200, "", {}, true}};
  ia->pregunta("claude", "{}", 0, [&](Json) { ++veces; });
  ASSERT_TRUE(hasta([&] { return servidor.recibidas.size() == 2; }));
  ia.reset();
  prueba::unRato(700ms);
  EXPECT_EQ(veces, 0);
}

TEST_F(IATest, UnServidorQueNuncaContesta) {
  guarda("openai", kOpenAI);
  servidor.guion = {Guion{200, "", {}, true}, Guion{200, "", {}, true}, Guion{200, "", {}, true},
                    Guion{200, "", {}, true}};
  // Each waits its own deadline: 400 ms here for a provider with a key, 600 ms without.
  auto antes = std::chrono::steady_clock::now();
  EXPECT_EQ(pregunta("openai", "{}"),
            (Json{{"error", "Sin conexión con ChatGPT. Mira tu internet y prueba otra vez."}}));
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 400ms);
  antes = std::chrono::steady_clock::now();
  EXPECT_EQ(pregunta("ollama", "{}")["error"], ia->sinOllama());
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 600ms);
  EXPECT_EQ(modelos("openai"), (Json{{"error", "No he podido ver los modelos de ChatGPT"}}));
  EXPECT_EQ(conecta("openai", kOpenAI), (Json{{"error", "Sin conexión. Prueba otra vez"}}));
  EXPECT_EQ(servidor.recibidas.size(), 4u);  // a time-out is not retried
  EXPECT_TRUE(esperas.empty());
}

// A body shorter than it said, or chunked without its last chunk, is no answer: the chat, the
// model list and the key test take it as a connection lost, and no key is stored.
TEST_F(IATest, UnCuerpoCortadoEsUnaConexionPerdida) {
  using prueba::ServidorCrudo;
  const std::string mitad(406, 'x');
  const std::string trozo = "196\r\n" + mitad + "\r\n";
  struct Caso {
    const char* nombre;
    ServidorCrudo::Respuesta respuesta;
    bool entero;
  };
  const Caso casos[] = {
      {"corto y cerrado",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n" + mitad},
       false},
      {"corto en HTTP/1.0", {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + mitad}, false},
      {"corto en un 503",
       {"HTTP/1.1 503 Unavailable\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n" + mitad},
       false},
      {"trozos sin el último",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + trozo},
       false},
      {"un trozo a medio cerrar",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n196\r\n" + mitad},
       false},
      {"largo justo y cerrado",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 406\r\n\r\n" + mitad},
       true},
      {"trozos enteros y cerrado",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" + trozo +
        "0\r\n\r\n"},
       true},
      {"trozos enteros, la conexión abierta",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + trozo + "0\r\n\r\n", false},
       true},
      {"hasta el cierre, sin largo",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + mitad},
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ServidorCrudo crudo({c.respuesta});
    ia = haz(crudo.origen(), 30s);  // a cut answer, not a slow one, is what fails here
    guarda("claude", kClaude);
    esperas.clear();
    if (c.entero) {
      EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", 200}, {"json", mitad}}));
      EXPECT_EQ(modelos("claude"), (Json{{"ok", true}, {"json", mitad}}));
    } else {
      EXPECT_EQ(pregunta("claude", "{}"),
                (Json{{"error", "Sin conexión con Claude. Mira tu internet y prueba otra vez."}}));
      EXPECT_EQ(modelos("claude"), (Json{{"error", "No he podido ver los modelos de Claude"}}));
      llavero.items.clear();
      EXPECT_EQ(conecta("claude", kClaude), (Json{{"error", "Sin conexión. Prueba otra vez"}}));
      EXPECT_EQ(ia->clave("claude"), std::nullopt);
      EXPECT_TRUE(esperas.empty());  // a lost connection is not retried
    }
  }
}

TEST_F(IATest, UnaRedireccionNoSeSigue) {
  Proveedor otro;
  guarda("claude", kClaude);
  for (int estado : {301, 302, 307, 308}) {
    servidor.guion = {Guion{estado, "movido", {{"Location", otro.origen() + "/v1/messages"}}}};
    EXPECT_EQ(pregunta("claude", "{}"), (Json{{"estado", estado}, {"json", "movido"}}));
  }
  servidor.guion = {Guion{302, "", {{"Location", otro.origen() + "/v1/models?limit=100"}}}};
  EXPECT_EQ(modelos("claude"), (Json{{"error", "No he podido ver los modelos de Claude"}}));
  EXPECT_TRUE(otro.recibidas.empty());
}

// In a child process: the TLS module's threads trip the leak checker's thread walk at exit.
TEST_F(IATest, UnCertificadoQueElSistemaNoConoceSeRechaza) {
  const auto r = prueba::enHijo(
      [] { return 0; },
      [this]() -> int {
        Error error;
        Objeto<GTlsCertificate> propio(
            g_tls_certificate_new_from_file(ORVESTA_CERTIFICADO_PRUEBA, fuera(error)));
        EXIGE(propio);
        Proveedor seguro(propio.get());
        // A client that trusts this certificate gets through: the server itself works.
        Objeto<GTlsDatabase> confia(g_tls_file_database_new(ORVESTA_CERTIFICADO_PRUEBA, nullptr));
        EXIGE(confia);
        Objeto<SoupSession> otra(
            toma(soup_session_new_with_options("tls-database", confia.get(), nullptr)));
        Objeto<SoupMessage> m(soup_message_new("GET", (seguro.origen() + "/v1/models").c_str()));
        bool hecho = false;
        soup_session_send_and_read_async(
            otra.get(), m.get(), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* s, GAsyncResult* r, gpointer p) {
              Bytes b(soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr));
              *static_cast<bool*>(p) = true;
            },
            &hecho);
        EXIGE(hasta([&] { return hecho; }));
        EXIGE(soup_message_get_status(m.get()) == 200u);
        EXIGE(seguro.recibidas.size() == 1u);

        ia = haz(seguro.origen());
        guarda("openai", kOpenAI);
        EXIGE(pregunta("openai", "{}") ==
              (Json{{"error", "Sin conexión con ChatGPT. Mira tu internet y prueba otra vez."}}));
        EXIGE(conecta("claude", kClaude) == (Json{{"error", "Sin conexión. Prueba otra vez"}}));
        EXIGE(seguro.recibidas.size() == 1u);  // no request got past the handshake
        EXIGE(ia->clave("claude") == std::nullopt);
        return 0;
      });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 0);
}

TEST_F(IATest, UnaRespuestaDe50MB) {
  guarda("openrouter", kOpenRouter);
  std::string grande(50 << 20, 'x');
  grande.front() = '"';
  grande.back() = '"';
  servidor.guion = {Guion{200, grande}};
  OpcionesIA o;
  ia.reset();
  o.casas = casasEn(servidor.origen());
  ia = std::make_unique<IA>(llavero, dialogo, std::move(o));
  const Json r = pregunta("openrouter", "{}");
  EXPECT_EQ(r.value("estado", 0), 200);
  EXPECT_TRUE(r.value("json", "") == grande);
}

}  // namespace
}  // namespace orvesta
