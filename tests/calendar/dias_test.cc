/*
 * Checks the calendar code's pure functions against fixed tables: day arithmetic and parsing, the
 * address given to a copied item, and decoding the item list from JSON. In the day tests, text
 * goes through prueba::en to an instant, the function under test works on that, and dias::texto
 * turns the result back into text to compare. The expected values need Madrid as the local zone.
 */
#include "calendar/dias.h"

#include <gtest/gtest.h>

#include "calendar/calendario.h"
#include "calendar/direccion.h"
#include "tests/calendar/ayuda.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::en;

TEST(Dias, DiasEnterosAlCambiarLaHora) {
  // Madrid: 23 hours on 2024-03-31, 25 on 2024-10-27.
  struct Caso {
    const char* desde;
    int n;
    const char* esperado;
  } casos[] = {
      {"2024-03-30 00:00", 1, "2024-03-31 00:00"},   {"2024-03-31 00:00", 1, "2024-04-01 00:00"},
      {"2024-03-30 12:00", 2, "2024-04-01 12:00"},   {"2024-10-27 00:00", 1, "2024-10-28 00:00"},
      {"2024-11-05 00:00", -10, "2024-10-26 00:00"}, {"2024-12-31 00:00", 1, "2025-01-01 00:00"},
      {"2024-02-28 08:30", 1, "2024-02-29 08:30"},
  };
  // Days are added on the calendar, so the clock time survives a change of hour. Ten days back
  // from 2024-11-05 00:00 crosses the 25-hour day; taking off 240 hours instead would give
  // 2024-10-26 01:00.
  for (const Caso& c : casos) EXPECT_EQ(dias::texto(dias::suma(en(c.desde), c.n)), c.esperado);
  EXPECT_EQ(en("2024-04-01 00:00") - en("2024-03-31 00:00"), 23h);
  EXPECT_EQ(en("2024-10-28 00:00") - en("2024-10-27 00:00"), 25h);
}

TEST(Dias, InicioDelDiaEsLaMedianocheLocal) {
  for (const char* t :
       {"2024-03-31 23:30", "2024-03-31 03:00", "2024-10-27 02:30", "2024-05-02 00:00"}) {
    const std::string s = t;
    EXPECT_EQ(dias::texto(dias::inicio(en(s))), s.substr(0, 10) + " 00:00") << t;
  }
  // The second 02:30 of the autumn night belongs to the same day.
  EXPECT_EQ(dias::texto(dias::inicio(en("2024-10-27 02:30") + 1h)), "2024-10-27 00:00");
}

TEST(Dias, LeeSoloElPatronExacto) {
  // Length, separators, digits and ranges must all fit: a stray space, hour 24, 30 February or a
  // sign in place of a digit gives nullopt, not a corrected date.
  for (const char* malo :
       {"", "2024-05-02", "2024-5-02 10:00", "2024-05-02T10:00", "2024-05-02 10:00 ",
        " 2024-05-02 10:00", "2024-02-30 10:00", "2024-13-01 10:00", "2024-05-02 24:00",
        "2024-05-02 10:60", "2024-05-02 1a:00", "+024-05-02 10:00", "0000-05-02 10:00"})
    EXPECT_EQ(dias::lee(malo), std::nullopt) << malo;
  for (const char* bueno : {"2024-05-02 10:00", "2024-02-29 23:59", "1999-12-31 00:00"})
    EXPECT_EQ(dias::texto(*dias::lee(bueno)), bueno);
}

TEST(Direccion, CodificaTodoMenosLetrasMarcasYCifras) {
  struct Caso {
    const char* id;
    const char* direccion;
  } casos[] = {
      {"a-b_1", "orvesta://agenda/a%2Db%5F1"},
      {"evento 7/3?x=1#y", "orvesta://agenda/evento%207%2F3%3Fx%3D1%23y"},
      {"café", "orvesta://agenda/café"},
      {"cafe\u0301", "orvesta://agenda/cafe\u0301"},  // a combining mark stays
      {"日本٣", "orvesta://agenda/日本٣"},
      {"½Ⅻ", "orvesta://agenda/½Ⅻ"},  // other and letter numbers are digits too
      {"😀", "orvesta://agenda/%F0%9F%98%80"},
      {"%41", "orvesta://agenda/%2541"},
      {"", "orvesta://agenda/"},
  };
  // Escapes are made byte by byte: the emoji is four UTF-8 bytes, hence four escapes. The percent
  // sign is escaped too, so the id %41 becomes %2541 and cannot be mistaken for an escaped A.
  for (const Caso& c : casos) {
    EXPECT_EQ(direccion::deSuyo(c.id), c.direccion) << c.id;
    EXPECT_EQ(direccion::deSuyo(c.id), direccion::deSuyo(c.id));
  }
}

TEST(Direccion, ReconoceLasCopias) {
  for (const char* si : {"orvesta://agenda/a", "tovel://agenda/a", "orvesta:", "tovel:x"})
    EXPECT_TRUE(direccion::esCopia(std::string(si))) << si;
  // The scheme must open the text, in lower case and with its colon; what follows it does not
  // matter.
  for (const char* no :
       {"", "Orvesta://a", "TOVEL://a", "https://orvesta/a", "orvesta", "xorvesta:a"})
    EXPECT_FALSE(direccion::esCopia(std::string(no))) << no;
  EXPECT_FALSE(direccion::esCopia(std::nullopt));
}

TEST(Suyos, DecodificaTodoONada) {
  const std::string uno =
      R"({"id":"a","t":"T","fecha":"2024-05-02","ini":"10:00","fin":"11:00","lugar":""})";
  const auto bien = Calendario::decodifica(
      "[" + uno + R"(,{"id":"b","t":"U","fecha":"f","ini":"i","fin":"o","lugar":"L","otro":3},)" +
      R"({"id":"c","t":"V","fecha":"f","ini":"i","fin":"o","lugar":"","repite":"FREQ=DAILY"},)" +
      R"({"id":"d","t":"W","fecha":"f","ini":"i","fin":"o","lugar":"","repite":7}])");
  ASSERT_TRUE(bien);
  // A rule comes with its item; one that is not text is no rule.
  EXPECT_EQ(*bien, (std::vector<Calendario::Suyo>{{"a", "T", "2024-05-02", "10:00", "11:00", ""},
                                                  {"b", "U", "f", "i", "o", "L"},
                                                  {"c", "V", "f", "i", "o", "", "FREQ=DAILY"},
                                                  {"d", "W", "f", "i", "o", ""}}));
  EXPECT_EQ(Calendario::decodifica("[]"), std::vector<Calendario::Suyo>{});
  // One bad element refuses the whole list, even after a good one. An empty array, by contrast, is
  // a valid answer and not nullopt.
  for (const std::string& malo : std::vector<std::string>{
           std::string("{}"), std::string("null"), std::string("["), std::string("[1]"),
           "[" + uno + ",[]]", R"([{"id":"a","t":"T","fecha":"f","ini":"i","fin":"o"}])",
           R"([{"id":1,"t":"T","fecha":"f","ini":"i","fin":"o","lugar":""}])",
           R"([{"id":"a","t":null,"fecha":"f","ini":"i","fin":"o","lugar":""}])"})
    EXPECT_EQ(Calendario::decodifica(malo), std::nullopt) << malo;
}

}  // namespace
}  // namespace orvesta
