#include "menubar/recordatorio.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <limits>
#include <string>

namespace orvesta {
namespace {

// Runs the test in a fixed time zone and puts the old one back.
class Zona {
 public:
  explicit Zona(const char* tz) {
    if (const char* v = ::getenv("TZ")) antes_ = v, habia_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zona() {
    if (habia_)
      ::setenv("TZ", antes_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string antes_;
  bool habia_ = false;
};

std::time_t local(int y, int mo, int d, int h, int mi, int s, int dst = -1) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = dst;
  return std::mktime(&tm);
}

double ms(std::time_t t, double extra = 0) { return static_cast<double>(t) * 1000 + extra; }

TEST(Minuto, EmpiezaAlPrincipioDelMinutoLocal) {
  Zona z("Europe/Madrid");
  EXPECT_EQ(minuto(ms(local(2026, 3, 2, 9, 30, 45), 999)), local(2026, 3, 2, 9, 30, 0));
  EXPECT_EQ(minuto(ms(local(2026, 3, 2, 9, 30, 0))), local(2026, 3, 2, 9, 30, 0));
  // The repeated hour when summer time ends: each 02:30 keeps its own offset.
  const std::time_t verano = local(2026, 10, 25, 2, 30, 10, 1);
  const std::time_t invierno = local(2026, 10, 25, 2, 30, 10, 0);
  EXPECT_EQ(invierno - verano, 3600);
  EXPECT_EQ(minuto(ms(verano)), verano - 10);
  EXPECT_EQ(minuto(ms(invierno)), invierno - 10);
}

TEST(Minuto, ZonaConDesfaseDeSegundos) {
  // Until 1972 Liberia ran 44 min 30 s behind UTC: its minutes start at :30 UTC.
  Zona z("Africa/Monrovia");
  const std::time_t t = local(1960, 6, 1, 12, 0, 30);
  EXPECT_EQ(minuto(ms(t)), t - 30);
}

Aviso aviso(std::string id, double ms, std::string t = "") {
  Aviso a;
  a.id = std::move(id);
  a.t = std::move(t);
  a.ms = ms;
  return a;
}

TEST(PorEntregar, ReemplazaIdsYDescartaMinutosEmpezados) {
  Zona z("Europe/Madrid");
  const std::time_t ahora = local(2026, 3, 2, 9, 30, 20);
  const auto ya = std::chrono::system_clock::from_time_t(ahora);
  struct Caso {
    const char* nombre;
    std::vector<Aviso> avisos;
    std::vector<std::string> quedan;  // id/title
  } casos[] = {
      {"vacío", {}, {}},
      {"tres futuros",
       {aviso("a", ms(ahora + 60)), aviso("b", ms(ahora + 3600)), aviso("c", ms(ahora + 40))},
       {"a/", "b/", "c/"}},
      {"este minuto ya empezó", {aviso("a", ms(ahora + 30)), aviso("b", ms(ahora - 1))}, {}},
      {"id repetido: vale el último",
       {aviso("x", ms(ahora + 100), "uno"), aviso("y", ms(ahora + 200)),
        aviso("x", ms(ahora + 300), "dos")},
       {"y/", "x/dos"}},
      {"el último repetido ya pasó",
       {aviso("x", ms(ahora + 100)), aviso("x", ms(ahora - 100))},
       {}},
      {"instantes imposibles", {aviso("n", std::numeric_limits<double>::quiet_NaN())}, {}},
  };
  for (const Caso& c : casos) {
    std::vector<std::string> quedan;
    for (const Aviso& a : porEntregar(c.avisos, ya)) quedan.push_back(a.id + "/" + a.t);
    EXPECT_EQ(quedan, c.quedan) << c.nombre;
  }
}

}  // namespace
}  // namespace orvesta
