/*
 * Checks the JSON text that espejo::texto makes from a list of appointments and the start of a
 * window. The table test builds the expected text with registro and compares it whole, so key
 * order and spacing count; the tests on copies and on the cap parse the text and look at chosen
 * records. Together they fix how an appointment splits into days, how ids run on through the list,
 * which urls are left out and where a long appointment is cut. The cases on clock changes need
 * Madrid as the local zone.
 */
#include "calendar/espejo.h"

#include "calendar/dias.h"

#include <gtest/gtest.h>

#include "platform/formats/json.h"
#include "tests/calendar/ayuda.h"

namespace orvesta {
namespace {
using prueba::en;

Cita cita(const std::string& ini, const std::string& fin,
          std::optional<std::string> titulo = "Cita", bool todoDia = false) {
  Cita c;
  c.titulo = std::move(titulo);
  c.inicio = en(ini);
  c.fin = en(fin);
  c.todoDia = todoDia;
  return c;
}

// The keys stand in alphabetical order without spaces, as the compared text must have them. t and
// lugar go in raw, so a value with quotes has to arrive already escaped.
std::string registro(const std::string& fecha, const std::string& ini, const std::string& fin,
                     int id, bool todoDia, const std::string& t = "Cita",
                     const std::string& lugar = "") {
  return R"({"fecha":")" + fecha + R"(","fin":")" + fin + R"(","id":"apple)" + std::to_string(id) +
         R"(","ini":")" + ini + R"(","lugar":")" + lugar + R"(","t":")" + t + R"(","todoDia":)" +
         (todoDia ? "true" : "false") + "}";
}

struct Caso {
  const char* nombre;
  std::vector<Cita> citas;
  // In the order expected in the output, with ids counted from 0 for the whole case.
  std::vector<std::string> registros;
};

TEST(Espejo, RegistrosPorDia) {
  const auto desde = en("2024-03-01 00:00");
  Cita conLugar = cita("2024-05-02 09:00", "2024-05-02 09:30");
  conLugar.lugar = "Sala \"A\"";
  // No title and an empty title must stay distinct: the first is written as "Sin título", the
  // second as an empty string.
  Cita sinTitulo = cita("2024-05-02 09:00", "2024-05-02 09:30", std::nullopt);
  Cita tituloVacio = cita("2024-05-02 09:00", "2024-05-02 09:30", "");
  const std::vector<Caso> casos = {
      {"una hora y media",
       {cita("2024-05-02 10:00", "2024-05-02 11:30")},
       {registro("2024-05-02", "10:00", "11:30", 0, false)}},
      {"cruza la medianoche",
       {cita("2024-05-02 22:00", "2024-05-03 02:00")},
       {registro("2024-05-02", "22:00", "23:59", 0, false),
        registro("2024-05-03", "00:00", "02:00", 1, false)}},
      {"todo el día",
       {cita("2024-05-02 00:00", "2024-05-03 00:00", "Cita", true)},
       {registro("2024-05-02", "00:00", "23:59", 0, true)}},
      {"de medianoche a medianoche dos días después",
       {cita("2024-05-02 00:00", "2024-05-04 00:00")},
       {registro("2024-05-02", "00:00", "23:59", 0, true),
        registro("2024-05-03", "00:00", "23:59", 1, true)}},
      {"sin duración",
       {cita("2024-05-02 10:00", "2024-05-02 10:00")},
       {registro("2024-05-02", "10:00", "10:00", 0, false)}},
      {"lugar escapado",
       {conLugar},
       {registro("2024-05-02", "09:00", "09:30", 0, false, "Cita", R"(Sala \"A\")")}},
      {"sin título y título vacío",
       {sinTitulo, tituloVacio},
       {registro("2024-05-02", "09:00", "09:30", 0, false, "Sin título"),
        registro("2024-05-02", "09:00", "09:30", 1, false, "")}},
      {"los ids siguen de una cita a otra, en el orden de la tienda",
       {cita("2024-05-03 22:00", "2024-05-04 01:00"), cita("2024-05-02 10:00", "2024-05-02 11:00")},
       {registro("2024-05-03", "22:00", "23:59", 0, false),
        registro("2024-05-04", "00:00", "01:00", 1, false),
        registro("2024-05-02", "10:00", "11:00", 2, false)}},
      // Madrid: 2024-03-31 at 02:00 the clocks go to 03:00; 2024-10-27 at 03:00 back to 02:00.
      {"cruza el paso al horario de verano",
       {cita("2024-03-30 22:00", "2024-03-31 04:00")},
       {registro("2024-03-30", "22:00", "23:59", 0, false),
        registro("2024-03-31", "00:00", "04:00", 1, false)}},
      {"días enteros alrededor del cambio de primavera",
       {cita("2024-03-30 00:00", "2024-04-01 00:00")},
       {registro("2024-03-30", "00:00", "23:59", 0, true),
        registro("2024-03-31", "00:00", "23:59", 1, true)}},
      {"días enteros alrededor del cambio de otoño",
       {cita("2024-10-26 00:00", "2024-10-28 00:00", "Cita", true)},
       {registro("2024-10-26", "00:00", "23:59", 0, true),
        registro("2024-10-27", "00:00", "23:59", 1, true)}},
      {"acaba antes de empezar: un registro que no acaba antes de empezar",
       {cita("2024-05-02 10:00", "2024-05-02 09:00")},
       {registro("2024-05-02", "10:00", "10:00", 0, false)}},
  };
  for (const Caso& c : casos) {
    std::string esperado = "[";
    // The size is above 1 once a record follows the opening bracket, so the first gets no comma
    // before it.
    for (const auto& r : c.registros) esperado += (esperado.size() > 1 ? "," : "") + r;
    esperado += "]";
    EXPECT_EQ(espejo::texto(c.citas, desde), esperado) << c.nombre;
  }
}

TEST(Espejo, SinCitasEsUnaListaVacia) {
  EXPECT_EQ(espejo::texto({}, en("2024-03-01 00:00")), "[]");
}

TEST(Espejo, DejaFueraLasCopiasPropiasYSoloEsas) {
  const auto desde = en("2024-03-01 00:00");
  std::vector<Cita> citas;
  // The first two are the copies to drop. The rest come close, by a capital letter, a longer
  // scheme or the word inside other text, and must stay. Each url is also the title, so the titles
  // show which ones survived.
  for (const char* url : {"orvesta://agenda/a", "tovel://agenda/a", "https://agenda/a",
                          "Orvesta://agenda/a", "orvestas://a", "agenda orvesta:"}) {
    Cita c = cita("2024-05-02 10:00", "2024-05-02 11:00", url);
    c.url = url;
    citas.push_back(c);
  }
  const auto j = leeJson(*espejo::texto(citas, desde));
  ASSERT_TRUE(j);
  std::vector<std::string> titulos;
  for (const auto& r : *j) titulos.push_back(r["t"]);
  EXPECT_EQ(titulos, (std::vector<std::string>{"https://agenda/a", "Orvesta://agenda/a",
                                               "orvestas://a", "agenda orvesta:"}));
  EXPECT_EQ((*j)[0]["id"], "apple0");  // the ids leave no gap where a copy was left out
  EXPECT_EQ((*j)[3]["id"], "apple3");
}

TEST(Espejo, UnaCitaLargaDaElTopeDesdeElPrincipioDeLaVentana) {
  // Begun 90 days before today, lasting 100 days; the window starts 60 days before today.
  const auto hoy = en("2024-06-15 00:00");
  // 60 days before 2024-06-15 is 2024-04-16, the first date expected below.
  const auto desde = dias::suma(hoy, -espejo::kAntes);
  Cita c;
  c.titulo = "Largo";
  // Runs from 2024-03-17 09:00 to 2024-06-25 09:00. From the window's start that touches 71 days,
  // and the cap keeps 61. The first record starts at 00:00, not 09:00, because the appointment was
  // already under way.
  c.inicio = dias::suma(hoy, -90) + std::chrono::hours(9);
  c.fin = dias::suma(*c.inicio, 100);
  const auto j = leeJson(*espejo::texto({c}, desde));
  ASSERT_TRUE(j);
  ASSERT_EQ(j->size(), 61u);
  EXPECT_EQ((*j)[0]["fecha"], "2024-04-16");
  EXPECT_EQ((*j)[0]["ini"], "00:00");
  EXPECT_EQ((*j)[0]["todoDia"], true);
  EXPECT_EQ((*j)[60]["fecha"], "2024-06-15");  // 60 days after the window's start
  EXPECT_EQ((*j)[60]["id"], "apple60");
}

TEST(Espejo, ElTopeEsPorCita) {
  // 92 days, cut to 61 records with ids 0 to 60. The short one still gets its record, and its id
  // follows the last one written, not the days that were cut.
  Cita larga = cita("2024-05-01 00:00", "2024-08-01 00:00");
  Cita corta = cita("2024-05-02 10:00", "2024-05-02 11:00");
  const auto j = leeJson(*espejo::texto({larga, corta}, en("2024-03-01 00:00")));
  ASSERT_TRUE(j);
  ASSERT_EQ(j->size(), 62u);
  EXPECT_EQ((*j)[61]["id"], "apple61");
  EXPECT_EQ((*j)[61]["ini"], "10:00");
}

TEST(Espejo, UnTextoQueNoEsUtf8NoDaEspejo) {
  // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it. The result is no text at all,
  // rather than a list without this appointment.
  Cita c = cita("2024-05-02 10:00", "2024-05-02 11:00", std::string("caf\xC3", 4));
  EXPECT_EQ(espejo::texto({c}, en("2024-03-01 00:00")), std::nullopt);
}

}  // namespace
}  // namespace orvesta
