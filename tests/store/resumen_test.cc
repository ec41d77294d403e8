#include <gtest/gtest.h>

#include "platform/formats/json.h"
#include "store/nucleo.h"

namespace orvesta {
namespace {

// A summary with every field set and one item in every list, all values distinct.
const char* const kCompleto = R"({
  "fecha": "2024-01-01", "dia": "lunes 1",
  "siguiente": {"id": "s1", "t": "Siguiente", "fecha": "2024-01-01", "ini": "10:00",
                "fin": "11:00", "tipo": "cita", "sub": "sala", "cuando": "en 1 h",
                "ms": 1704103200000.5},
  "eventos": [{"id": "e1", "t": "Reunión", "fecha": "2024-01-02", "ini": "09:30", "fin": "10:15",
               "tipo": "clase", "sub": "aula 3", "cuando": "mañana", "ms": 1704187800000.25}],
  "tareas": [{"id": "t1", "t": "Comprar pan", "hecha": true, "atrasada": false, "hora": "18:00"}],
  "habitos": [{"id": "h1", "t": "Leer", "icono": "📚", "ok": true, "racha": 7}],
  "gym": {"rutina": "piernas", "hecho": false, "semana": [true, false, true], "plan": [false],
          "racha": 3, "objetivo": 4},
  "dinero": {"porCobrar": 120.5, "ingresos": 1000, "meta": 2000.75},
  "entregas": [{"id": "d1", "t": "Informe", "sub": "cliente", "cuando": "viernes", "dias": -2,
                "avance": 0.4}],
  "dorada": "la tarea dorada",
  "avisos": [{"id": "a1", "t": "Aviso", "cuerpo": "Cuerpo", "ir": "agenda", "ms": 1704100000000}],
  "ocultas": ["x", "y"],
  "crono": {"id": "c1", "t": "Estudio", "ms": 1704090000000},
  "cronos": [{"id": "c1", "t": "Estudio", "min": 45}]
})";

TEST(DecodificaResumen, TodosLosCamposLleganASuSitio) {
  const std::optional<Resumen> r = decodificaResumen(kCompleto);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->fecha, "2024-01-01");
  EXPECT_EQ(r->dia, "lunes 1");
  ASSERT_TRUE(r->siguiente);
  EXPECT_EQ(r->siguiente->id, "s1");
  EXPECT_EQ(r->siguiente->ms, 1704103200000.5);
  ASSERT_EQ(r->eventos.size(), 1u);
  const Evento& e = r->eventos[0];
  EXPECT_EQ(std::vector<std::string>({e.id, e.t, e.fecha, e.ini, e.fin, e.tipo, e.sub, e.cuando}),
            std::vector<std::string>(
                {"e1", "Reunión", "2024-01-02", "09:30", "10:15", "clase", "aula 3", "mañana"}));
  EXPECT_EQ(e.ms, 1704187800000.25);
  ASSERT_EQ(r->tareas.size(), 1u);
  const Tarea& t = r->tareas[0];
  EXPECT_EQ(t.id, "t1");
  EXPECT_EQ(t.t, "Comprar pan");
  EXPECT_TRUE(t.hecha);
  EXPECT_FALSE(t.atrasada);
  EXPECT_EQ(t.hora, "18:00");
  ASSERT_EQ(r->habitos.size(), 1u);
  const Habito& h = r->habitos[0];
  EXPECT_EQ(std::vector<std::string>({h.id, h.t, h.icono}),
            std::vector<std::string>({"h1", "Leer", "📚"}));
  EXPECT_TRUE(h.ok);
  EXPECT_EQ(h.racha, 7);
  EXPECT_EQ(r->gym.rutina, "piernas");
  EXPECT_FALSE(r->gym.hecho);
  EXPECT_EQ(r->gym.semana, std::vector<bool>({true, false, true}));
  EXPECT_EQ(r->gym.plan, std::vector<bool>({false}));
  EXPECT_EQ(r->gym.racha, 3);
  EXPECT_EQ(r->gym.objetivo, 4);
  EXPECT_EQ(r->dinero.porCobrar, 120.5);
  EXPECT_EQ(r->dinero.ingresos, 1000);
  EXPECT_EQ(r->dinero.meta, 2000.75);
  ASSERT_EQ(r->entregas.size(), 1u);
  const Entrega& d = r->entregas[0];
  EXPECT_EQ(std::vector<std::string>({d.id, d.t, d.sub, d.cuando}),
            std::vector<std::string>({"d1", "Informe", "cliente", "viernes"}));
  EXPECT_EQ(d.dias, -2);
  EXPECT_EQ(d.avance, 0.4);
  EXPECT_EQ(r->dorada, "la tarea dorada");
  ASSERT_EQ(r->avisos.size(), 1u);
  const Aviso& a = r->avisos[0];
  EXPECT_EQ(std::vector<std::string>({a.id, a.t, a.cuerpo, a.ir}),
            std::vector<std::string>({"a1", "Aviso", "Cuerpo", "agenda"}));
  EXPECT_EQ(a.ms, 1704100000000.0);
  EXPECT_EQ(r->ocultas, std::vector<std::string>({"x", "y"}));
  ASSERT_TRUE(r->crono);
  EXPECT_EQ(r->crono->id, "c1");
  EXPECT_EQ(r->crono->t, "Estudio");
  EXPECT_EQ(r->crono->ms, 1704090000000.0);
  ASSERT_EQ(r->cronos.size(), 1u);
  EXPECT_EQ(r->cronos[0].id, "c1");
  EXPECT_EQ(r->cronos[0].t, "Estudio");
  EXPECT_EQ(r->cronos[0].min, 45);
}

// kCompleto with one member changed: `crudo` is the new value's JSON text, written as is;
// no text removes the member.
std::string cambia(const char* puntero, const std::optional<std::string>& crudo) {
  Json j = Json::parse(kCompleto);
  const Json::json_pointer p(puntero);
  if (!crudo) {
    j[p.parent_pointer()].erase(p.back());
    return j.dump();
  }
  j[p] = "@@";
  std::string texto = j.dump();
  texto.replace(texto.find("\"@@\""), 4, *crudo);
  return texto;
}

TEST(DecodificaResumen, TodoONada) {
  const std::optional<std::string> fuera;
  struct Caso {
    const char* puntero;
    std::optional<std::string> crudo;
    bool decodifica;
  } casos[] = {
      // The two optional members: absent or null.
      {"/siguiente", fuera, true},
      {"/crono", fuera, true},
      {"/siguiente", "null", true},
      {"/crono", "null", true},
      // When present they must decode whole.
      {"/siguiente", "{}", false},
      {"/siguiente/ms", fuera, false},
      {"/crono", "\"c1\"", false},
      {"/crono/t", "null", false},
      // Every other member is required, at every level, and null does not stand in for it.
      {"/ocultas", fuera, false},
      {"/fecha", fuera, false},
      {"/cronos", fuera, false},
      {"/habitos", "null", false},
      {"/dorada", "null", false},
      {"/gym/objetivo", fuera, false},
      {"/avisos/0/ir", fuera, false},
      {"/eventos/0/ms", "null", false},
      {"/tareas/0/hora", fuera, false},
      {"/dinero/meta", fuera, false},
      {"/entregas/0/avance", fuera, false},
      {"/cronos/0/min", fuera, false},
      // Int: any integral number in 64 bits, nothing with a fraction.
      {"/habitos/0/racha", "2", true},
      {"/habitos/0/racha", "2.5", false},
      {"/habitos/0/racha", "2.0", true},
      {"/habitos/0/racha", "1e2", true},
      {"/habitos/0/racha", "-9223372036854775808", true},
      {"/habitos/0/racha", "9223372036854775807", true},
      {"/habitos/0/racha", "9223372036854775808", false},
      {"/habitos/0/racha", "1e300", false},
      {"/habitos/0/racha", "\"2\"", false},
      {"/gym/racha", "0.5", false},
      {"/entregas/0/dias", "true", false},
      // Double: any number.
      {"/eventos/0/ms", "1704067200000", true},
      {"/dinero/porCobrar", "-3", true},
      {"/dinero/meta", "18446744073709551615", true},
      {"/dinero/meta", "20000000000000000000", true},  // beyond 64 bits, still a number
      {"/habitos/0/racha", "20000000000000000000", false},
      {"/avisos/0/ms", "\"1704067200000\"", false},
      // Bool: true or false only.
      {"/tareas/0/hecha", "1", false},
      {"/tareas/0/hecha", "\"true\"", false},
      {"/gym/semana", "[true, 0]", false},
      {"/gym/plan", "[]", true},
      // Strings, lists and records of the right kind.
      {"/eventos/0/t", "5", false},
      {"/tareas/0/t", R"("Pan \ud83d")", true},  // half an emoji, cut by the script
      {"/ocultas", "[1]", false},
      {"/ocultas", "[]", true},
      {"/eventos", "{}", false},
      {"/eventos", "[]", true},
      {"/gym", "[]", false},
      {"/tareas/0", "null", false},
      {"/fecha", "\"\"", true},
      // Unknown keys are ignored at every level.
      {"/extra", "{\"a\": [1, null]}", true},
      {"/siguiente/extra", "null", true},
      {"/eventos/0/extra", "[]", true},
      {"/tareas/0/extra", "1", true},
      {"/habitos/0/extra", "\"\"", true},
      {"/gym/extra", "false", true},
      {"/dinero/extra", "{}", true},
      {"/entregas/0/extra", "0.5", true},
      {"/avisos/0/extra", "null", true},
      {"/crono/extra", "[]", true},
      {"/cronos/0/extra", "{}", true},
  };
  for (const Caso& c : casos) {
    const std::string texto = cambia(c.puntero, c.crudo);
    EXPECT_EQ(decodificaResumen(texto).has_value(), c.decodifica) << texto;
  }
}

TEST(DecodificaResumen, LosOpcionalesAusentesONulosQuedanVacios) {
  Json ausentes = Json::parse(kCompleto);
  ausentes.erase("siguiente");
  ausentes.erase("crono");
  Json nulos = Json::parse(kCompleto);
  nulos["siguiente"] = nullptr;
  nulos["crono"] = nullptr;
  for (const Json& j : {ausentes, nulos}) {
    const std::optional<Resumen> r = decodificaResumen(j.dump());
    ASSERT_TRUE(r) << j;
    EXPECT_FALSE(r->siguiente);
    EXPECT_FALSE(r->crono);
    EXPECT_EQ(r->eventos.size(), 1u);
  }
}

TEST(DecodificaResumen, LosValoresEnterosYLosNumerosSinFraccion) {
  const std::optional<Resumen> r = decodificaResumen(cambia("/habitos/0/racha", "1e2"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->habitos[0].racha, 100);
  const std::optional<Resumen> s = decodificaResumen(cambia("/eventos/0/ms", "1704067200000"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->eventos[0].ms, 1704067200000.0);
}

TEST(DecodificaResumen, UnTextoQueNoEsUnObjetoJson) {
  const std::string completo = kCompleto;
  for (const std::string& texto :
       {std::string(), std::string("undefined"), std::string("[object Object]"),
        std::string("null"), std::string("[]"), "[" + completo + "]", completo + ",",
        completo.substr(0, completo.size() / 2), std::string("\"") + "\xff" + "\""}) {
    EXPECT_FALSE(decodificaResumen(texto)) << texto;
  }
}

}  // namespace
}  // namespace orvesta
