/*
 * Drives the dispatcher with calendar messages while a fake calendar holds its reply back, so each
 * test chooses when and how the bridge answers. A message passes from envia through despacho to
 * calendario.conecta; calling pendiente then completes it, and the result lands in respuestas.
 */
#include "bridge/calendario_orden.h"

#include <gtest/gtest.h>

namespace orvesta {
namespace {

// Keeps only the latest reply callback, so a second request before pendiente is called would
// overwrite the first.
struct Falsa {
  std::vector<bool> pedidos;
  std::function<void(std::optional<std::string>)> pendiente;
  void conecta(bool si, std::function<void(std::optional<std::string>)> r) {
    pedidos.push_back(si);
    pendiente = std::move(r);
  }
};

struct Orden : ::testing::Test {
  Orden() {
    ponOrdenDeCalendario(
        despacho, [this](bool si, auto r) { calendario.conecta(si, std::move(r)); },
        [this] {
          ++refrescos;
          EXPECT_TRUE(respuestas.empty());  // the refresh comes before the reply
        });
  }
  void envia(Json cuerpo) {
    despacho.recibe(Mensaje{std::move(cuerpo), true},
                    Respuesta([this](Resultado r) { respuestas.push_back(std::move(r)); }));
  }
  Despacho despacho;
  Falsa calendario;
  int refrescos = 0;
  std::vector<Resultado> respuestas;
};

TEST_F(Orden, LeeSiYContestaCuandoAcaba) {
  // Only a JSON true connects: a missing "si", the string "true" and the number 1 all arrive as
  // false.
  struct Caso {
    Json cuerpo;
    bool si;
  } casos[] = {{{{"que", "calendario"}, {"si", true}}, true},
               {{{"que", "calendario"}, {"si", false}}, false},
               {{{"que", "calendario"}}, false},
               {{{"que", "calendario"}, {"si", "true"}}, false},
               {{{"que", "calendario"}, {"si", 1}}, false}};
  for (const Caso& c : casos) {
    // The refresh callback expects respuestas to be empty, so the previous case's answer has to go
    // first.
    respuestas.clear();
    refrescos = 0;
    envia(c.cuerpo);
    ASSERT_EQ(calendario.pedidos.back(), c.si) << c.cuerpo;
    EXPECT_TRUE(respuestas.empty()) << "deferred until the bridge answers";
    calendario.pendiente(std::nullopt);
    EXPECT_EQ(refrescos, 1);
    const Resultado vacio{Json::object(), std::nullopt};
    EXPECT_EQ(respuestas, std::vector<Resultado>{vacio});
  }
}

TEST_F(Orden, UnRechazoSeContestaSinRefrescar) {
  envia({{"que", "calendario"}, {"si", true}});
  // A text instead of nullopt means refusal: it comes back under "error", and refrescos stays at
  // 0.
  calendario.pendiente(
      "Sin permiso. Actívalo en Ajustes del Sistema, Privacidad y seguridad, Calendarios");
  EXPECT_EQ(refrescos, 0);
  const Resultado rechazo{Json{{"error",
                                "Sin permiso. Actívalo en Ajustes del Sistema, "
                                "Privacidad y seguridad, Calendarios"}},
                          std::nullopt};
  EXPECT_EQ(respuestas, std::vector<Resultado>{rechazo});
}

}  // namespace
}  // namespace orvesta
