#include "bridge/despacho.h"

#include <gtest/gtest.h>

#include "bridge/campos.h"
#include "bridge/datos_ordenes.h"
#include "store/datos.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {

// Sends one message and returns how it was answered; fails the test unless it was answered
// exactly once before recibe returned.
Resultado envia(const Despacho& d, Json cuerpo, bool principal = true) {
  std::vector<Resultado> respuestas;
  d.recibe(Mensaje{std::move(cuerpo), principal},
           Respuesta([&](Resultado r) { respuestas.push_back(std::move(r)); }));
  EXPECT_EQ(respuestas.size(), 1u);
  return respuestas.empty() ? Resultado{} : respuestas.front();
}

Resultado rechazo(std::string texto) { return {std::nullopt, std::move(texto)}; }

TEST(Despacho, Sobre) {
  Despacho d;
  struct Caso {
    Json cuerpo;
    bool principal;
    Resultado esperado;
  } casos[] = {
      {{{"que", "carga"}}, false, rechazo("solo la ventana")},
      {"carga", false, rechazo("solo la ventana")},  // the body is not even looked at
      {"carga", true, rechazo("mensaje raro")},
      {42, true, rechazo("mensaje raro")},
      {Json::array({"carga"}), true, rechazo("mensaje raro")},
      {nullptr, true, rechazo("mensaje raro")},
      {Json::object(), true, rechazo("mensaje raro")},
      {{{"que", 1}}, true, rechazo("mensaje raro")},
      {{{"que", nullptr}}, true, rechazo("mensaje raro")},
      {{{"Que", "carga"}}, true, rechazo("mensaje raro")},
      {{{"que", "Carga"}}, true, rechazo("no existe Carga")},
      {{{"que", ""}}, true, rechazo("no existe ")},
      {{{"que", "carga "}}, true, rechazo("no existe carga ")},
      {{{"que", "borra todo"}}, true, rechazo("no existe borra todo")},
  };
  for (const auto& c : casos) EXPECT_EQ(envia(d, c.cuerpo, c.principal), c.esperado) << c.cuerpo;
}

TEST(Despacho, TodasLasOrdenesExistenYContestanNadaDePrincipio) {
  Despacho d;
  for (std::string_view que : kOrdenes)
    EXPECT_EQ(envia(d, {{"que", que}, {"extra", 1}}), Resultado{}) << que;
  EXPECT_THROW(d.pon("otra", [](const Json&, Respuesta) {}), std::invalid_argument);
}

TEST(Despacho, CadaNombreLlegaASuManejador) {
  Despacho d;
  for (std::string_view que : kOrdenes)
    d.pon(que, [que](const Json& cuerpo, Respuesta r) {
      std::move(r).responde({{"soy", que}, {"cuerpo", cuerpo}});
    });
  for (std::string_view que : kOrdenes) {
    Json cuerpo = {{"que", que}, {"campo", "x"}};
    EXPECT_EQ(envia(d, cuerpo).valor, (Json{{"soy", que}, {"cuerpo", cuerpo}}));
  }
}

TEST(Campos, SoloElTipoEsperado) {
  const Json cuerpo = {{"texto", "hola"}, {"numero", 3},         {"fraccion", 2.5},
                       {"doble", 4.0},    {"si", true},          {"nulo", nullptr},
                       {"lista", {1}},    {"enorme", 1e300},     {"negativo", -7},
                       {"cero", false},   {"grande", UINT64_MAX}};
  EXPECT_EQ(campos::texto(cuerpo, "texto"), "hola");
  EXPECT_EQ(campos::texto(cuerpo, "numero"), "");
  EXPECT_EQ(campos::texto(cuerpo, "nulo", "orvesta.json"), "orvesta.json");
  EXPECT_EQ(campos::texto(cuerpo, "falta", "Presupuesto"), "Presupuesto");
  EXPECT_TRUE(campos::booleano(cuerpo, "si"));
  EXPECT_FALSE(campos::booleano(cuerpo, "cero"));
  EXPECT_FALSE(campos::booleano(cuerpo, "numero"));  // 3 is not a boolean
  EXPECT_FALSE(campos::booleano(cuerpo, "texto"));
  EXPECT_FALSE(campos::booleano(cuerpo, "falta"));
  struct {
    const char* clave;
    std::int64_t valor;
  } enteros[] = {{"numero", 3}, {"doble", 4}, {"negativo", -7}, {"fraccion", 0}, {"enorme", 0},
                 {"grande", 0}, {"si", 0},    {"texto", 0},     {"falta", 0}};
  for (const auto& e : enteros) EXPECT_EQ(campos::entero(cuerpo, e.clave), e.valor) << e.clave;
  EXPECT_EQ(campos::texto(Json("no es objeto"), "texto"), "");
}

TEST(Respuesta, UnaSolaVez) {
  std::vector<Resultado> enviadas;
  {
    Respuesta r([&](Resultado x) { enviadas.push_back(std::move(x)); });
    Respuesta movida = std::move(r);
    std::move(movida).responde(1);
    std::move(movida).rechaza("otra vez");  // already answered: goes nowhere
    std::move(r).nada();                    // moved from: goes nowhere
  }
  ASSERT_EQ(enviadas.size(), 1u);
  EXPECT_EQ(enviadas[0], (Resultado{Json(1), std::nullopt}));
}

TEST(Respuesta, AbandonadaContestaNada) {
  std::vector<Resultado> enviadas;
  {
    Respuesta r([&](Resultado x) { enviadas.push_back(std::move(x)); });
    Respuesta otra([&](Resultado x) { enviadas.push_back(std::move(x)); });
    otra = std::move(r);  // the overwritten one is answered (nothing) at once
    EXPECT_EQ(enviadas.size(), 1u);
  }
  EXPECT_EQ(enviadas, (std::vector<Resultado>{{}, {}}));

  // A deferred handler that loses its completion still settles the page's promise.
  enviadas.clear();
  Despacho d;
  std::function<void()> completar;
  d.pon("version", [&](const Json&, Respuesta r) {
    completar = [r = std::make_shared<Respuesta>(std::move(r))] {};
  });
  d.recibe({{{"que", "version"}}, true},
           Respuesta([&](Resultado x) { enviadas.push_back(std::move(x)); }));
  EXPECT_TRUE(enviadas.empty());
  completar = nullptr;
  EXPECT_EQ(enviadas, std::vector<Resultado>{Resultado{}});
}

TEST(Respuesta, DiferidasEnElOrdenEnQueTerminan) {
  Despacho d;
  std::vector<std::shared_ptr<Respuesta>> pendientes;
  d.pon("ia", [&](const Json& cuerpo, Respuesta r) {
    auto p = std::make_shared<Respuesta>(std::move(r));
    pendientes.push_back(p);
    (void)cuerpo;
  });
  std::vector<std::string> orden;
  for (const char* n : {"primera", "segunda"})
    d.recibe({{{"que", "ia"}}, true}, Respuesta([&orden, n](Resultado) { orden.push_back(n); }));
  ASSERT_EQ(pendientes.size(), 2u);
  std::move(*pendientes[1]).responde(2);
  std::move(*pendientes[0]).responde(1);
  EXPECT_EQ(orden, (std::vector<std::string>{"segunda", "primera"}));
}

class OrdenesDeDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    prueba::vaciaCarpetaDeDatos();
    std::filesystem::create_directories(Datos::carpeta());
    ponOrdenesDeDatos(despacho, custodia);
  }
  Custodia custodia;
  Despacho despacho;
};

TEST_F(OrdenesDeDatos, CargaYGuardaPorElPuente) {
  EXPECT_EQ(envia(despacho, {{"que", "carga"}}).valor, (Json{{"json", ""}}));
  EXPECT_EQ(envia(despacho, {{"que", "guarda"}, {"json", R"({"rev":1})"}, {"base", 0}}).valor,
            (Json{{"ok", true}}));
  const Resultado cargado = envia(despacho, {{"que", "carga"}, {"ignorado", true}});
  ASSERT_TRUE(cargado.valor);
  EXPECT_EQ((JsonConTextos{*cargado.valor, cargado.aparte}.junto()),
            (Json{{"json", R"({"rev":1})"}}));
}

// Nor is the text "carga" answers with: the reply lends the one the store keeps.
TEST_F(OrdenesDeDatos, ElTextoDeCargaNoSeCopia) {
  Datos::escribe(R"({"rev":3,"x":")" + std::string(1 << 20, 'x') + "\"}");
  for (int vez = 0; vez < 2; ++vez) {  // read anew, then the same bytes found again
    const Resultado r = envia(despacho, {{"que", "carga"}});
    ASSERT_EQ(r.aparte.size(), 1u);
    EXPECT_EQ(r.valor, (Json{{"json", nullptr}}));
    EXPECT_EQ(r.aparte[0].first, "json");
    EXPECT_EQ(r.aparte[0].second->data(), custodia.ultimo().data());
  }
}

// A data document can be megabytes long: the one the page sent becomes the own-write marker
// itself, moved out of the message rather than copied.
TEST_F(OrdenesDeDatos, ElTextoDeGuardaNoSeCopia) {
  Json cuerpo = {{"que", "guarda"},
                 {"json", R"({"rev":1,"x":")" + std::string(1 << 20, 'x') + "\"}"},
                 {"base", 0}};
  const char* bytes = cuerpo["json"].get_ref<const std::string&>().data();
  EXPECT_EQ(envia(despacho, std::move(cuerpo)).valor, (Json{{"ok", true}}));
  EXPECT_EQ(custodia.ultimo().data(), bytes);
}

TEST_F(OrdenesDeDatos, CamposDeGuarda) {
  Datos::escribe(R"({"rev":0})");
  const Json invalido = {{"ok", false}, {"error", "datos no válidos"}};
  struct Caso {
    Json cuerpo;
    Json esperado;
  } casos[] = {
      {{{"que", "guarda"}}, invalido},                          // no "json": empty text
      {{{"que", "guarda"}, {"json", {{"rev", 1}}}}, invalido},  // not a string
      {{{"que", "guarda"}, {"json", ""}, {"base", 0}}, invalido},
      {{{"que", "guarda"}, {"json", R"({"rev":1})"}, {"base", 2.5}}, {{"ok", true}}},  // base 0
      {{{"que", "guarda"}, {"json", R"({"rev":2})"}}, {{"ok", false}, {"json", R"({"rev":1})"}}},
      {{{"que", "guarda"}, {"json", R"({"rev":2})"}, {"base", 1.0}}, {{"ok", true}}},
  };
  for (const auto& c : casos) EXPECT_EQ(envia(despacho, c.cuerpo).valor, c.esperado) << c.cuerpo;
}

// The store takes a document as deep as the limit, the document itself counting as one, and
// refuses one a level deeper; what it took loads back whole.
TEST_F(OrdenesDeDatos, UnDocumentoHastaLaProfundidadDelLimite) {
  auto documento = [](std::size_t profundidad, const std::string& fondo) {
    return R"({"rev":1,"x":)" + std::string(profundidad - 1, '[') + fondo +
           std::string(profundidad - 1, ']') + "}";
  };
  for (const std::string fondo : {"0", ""}) {
    SCOPED_TRACE(fondo.empty() ? "vacío al fondo" : "un número al fondo");
    prueba::vaciaCarpetaDeDatos();
    std::filesystem::create_directories(Datos::carpeta());
    const std::string hondo = documento(kProfundidad, fondo);
    EXPECT_EQ(
        envia(despacho, {{"que", "guarda"}, {"json", documento(kProfundidad + 1, fondo)}}).valor,
        (Json{{"ok", false}, {"error", "datos no válidos"}}));
    EXPECT_EQ(envia(despacho, {{"que", "guarda"}, {"json", hondo}}).valor, (Json{{"ok", true}}));
    EXPECT_EQ(Datos::lee(), hondo);
    const Resultado cargado = envia(despacho, {{"que", "carga"}});
    ASSERT_TRUE(cargado.valor);
    EXPECT_EQ((JsonConTextos{*cargado.valor, cargado.aparte}.junto()), (Json{{"json", hondo}}));
  }
}

}  // namespace
}  // namespace orvesta
