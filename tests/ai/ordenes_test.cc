#include <gtest/gtest.h>

#include <vector>

#include "ai/ia.h"
#include "bridge/ia_ordenes.h"
#include "tests/ai/proveedor.h"
#include "tests/fakes/conexion_ia.h"
#include "tests/fakes/llavero.h"
#include "tests/fakes/pide_clave.h"

namespace orvesta {
namespace {

struct Buzon {
  std::vector<Resultado> respuestas;
  Respuesta respuesta() {
    return Respuesta([this](Resultado r) { respuestas.push_back(std::move(r)); });
  }
};

Resultado valor(Json j) { return {std::move(j), std::nullopt}; }

TEST(OrdenesDeIA, CadaOrdenLlamaASuOperacionYDevuelveSuDiccionario) {
  struct Caso {
    Json mensaje;
    const char* que;
    const char* ia;
    const char* cuerpo;
    int intento;
  };
  const Caso casos[] = {
      {{{"que", "ia"}, {"ia", "claude"}, {"cuerpo", R"({"a":1})"}},
       "pregunta",
       "claude",
       R"({"a":1})",
       0},
      {{{"que", "ia"}, {"ia", "openai"}}, "pregunta", "openai", "", 0},  // no body: empty
      {{{"que", "ia"}, {"ia", 7}, {"cuerpo", 8}}, "pregunta", "", "", 0},
      {{{"que", "iaModelos"}, {"ia", "ollama"}}, "modelos", "ollama", "", -1},
      {{{"que", "iaConecta"}, {"si", true}, {"ia", "gemini"}}, "conecta", "gemini", "", -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje.dump());
    ConexionIAFalsa ia;
    Despacho d;
    ponOrdenesDeIA(d, ia);
    Buzon buzon;
    d.recibe(Mensaje{c.mensaje, true}, buzon.respuesta());
    EXPECT_TRUE(buzon.respuestas.empty());  // deferred until the operation answers
    ASSERT_EQ(ia.llamadas.size(), 1u);
    const auto& l = ia.llamadas[0];
    EXPECT_EQ(l.que, c.que);
    EXPECT_EQ(l.ia, c.ia);
    EXPECT_EQ(l.cuerpo, c.cuerpo);
    EXPECT_EQ(l.intento, c.intento);
    const Json dicho = {{"estado", 429}, {"json", "{\"x\":[1,2]}"}, {"otra", {{"a", nullptr}}}};
    l.responde(dicho);
    EXPECT_EQ(buzon.respuestas, std::vector<Resultado>{valor(dicho)});
    EXPECT_TRUE(ia.borradas.empty());
  }
}

TEST(OrdenesDeIA, DesconectarBorraYContestaEnSeguida) {
  for (const Json& m : {Json{{"que", "iaConecta"}, {"ia", "claude"}},
                        Json{{"que", "iaConecta"}, {"si", false}, {"ia", "claude"}},
                        Json{{"que", "iaConecta"}, {"si", "true"}, {"ia", "claude"}}}) {
    SCOPED_TRACE(m.dump());
    ConexionIAFalsa ia;
    Despacho d;
    ponOrdenesDeIA(d, ia);
    Buzon buzon;
    d.recibe(Mensaje{m, true}, buzon.respuesta());
    EXPECT_EQ(buzon.respuestas, std::vector<Resultado>{valor({{"ok", true}})});
    EXPECT_EQ(ia.borradas, std::vector<std::string>{"claude"});
    EXPECT_TRUE(ia.llamadas.empty());
  }
}

// The whole road: the page's body reaches the provider as it was, its answer comes back.
TEST(OrdenesDeIA, HastaElProveedorYVuelta) {
  prueba::Proveedor servidor;
  LlaveroFalso llavero;
  PideClaveFalsa dialogo;
  OpcionesIA o;
  o.casas = casasEn(servidor.origen());
  IA ia(llavero, dialogo, std::move(o));
  llavero.items[LlaveroFalso::clave(IA::ficha("openai"))] = {"", "sk-proj-abcdefghijklmnopqrst"};
  Despacho d;
  ponOrdenesDeIA(d, ia);
  servidor.guion = {prueba::Guion{200, "{\"output\":\"¡hola!\"}"}};
  Buzon buzon;
  const std::string cuerpo = "{ \"input\" : \"¿qué tal?\\u00e9\" }";
  d.recibe(Mensaje{{{"que", "ia"}, {"ia", "openai"}, {"cuerpo", cuerpo}}, true}, buzon.respuesta());
  ASSERT_TRUE(prueba::hasta([&] { return !buzon.respuestas.empty(); }));
  EXPECT_EQ(buzon.respuestas,
            std::vector<Resultado>{valor({{"estado", 200}, {"json", "{\"output\":\"¡hola!\"}"}})});
  ASSERT_EQ(servidor.recibidas.size(), 1u);
  EXPECT_EQ(servidor.recibidas[0].cuerpo, cuerpo);
}

}  // namespace
}  // namespace orvesta
