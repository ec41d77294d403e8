#include "menubar/titulo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace orvesta {
namespace {

using namespace std::chrono;

const fecha::Instante kAhora{milliseconds(1'766'300'000'000)};

Evento evento(std::string t, double dentroDeSegundos, std::string ini = "10:00",
              std::string fin = "11:00") {
  Evento e;
  e.t = std::move(t);
  e.ini = std::move(ini);
  e.fin = std::move(fin);
  e.ms = fecha::milisegundos(kAhora) + dentroDeSegundos * 1000;
  return e;
}

TEST(Cuanto, CuentaMinutosEnterosHastaUnaHora) {
  struct Caso {
    double segundos;
    const char* texto;
  } casos[] = {
      {30, "en 1 min"},
      {60, "en 1 min"},
      {60.3, "en 1 min"},
      {60.7, "en 2 min"},
      {5 * 60 + 0.3, "en 5 min"},
      {59 * 60 + 30, "en 60 min"},
      {60 * 60, "en 60 min"},
      {60 * 60 + 30, ""},
      {61 * 60, ""},
      {0.3, ""},
      {0, ""},
      {-90, ""},
      {1e300, ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(cuanto(evento("x", c.segundos), kAhora), c.texto) << c.segundos << " s";
}

TEST(Cuanto, SinEventoNoHayTexto) {
  EXPECT_EQ(cuanto(std::nullopt, kAhora), "");
  Evento raro;
  raro.ms = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cuanto(raro, kAhora), "");
}

TEST(Titulo, EligeElPrimeroFuturoEnElOrdenDeLaLista) {
  struct Caso {
    const char* nombre;
    std::vector<Evento> eventos;
    const char* texto;
    const char* ayuda;
  } casos[] = {
      {"treinta segundos", {evento("Café", 30, "9:00", "9:30")}, " en 1 min", "Café, 9:00 a 9:30"},
      {"el posterior va primero",
       {evento("Tarde", 50 * 60, "15:00", "16:00"), evento("Pronto", 5 * 60, "14:15", "14:30")},
       " en 50 min",
       "Tarde, 15:00 a 16:00"},
      {"pasados se saltan",
       {evento("Antes", -600), evento("Luego", 20 * 60, "12:20", "13:00")},
       " en 20 min",
       "Luego, 12:20 a 13:00"},
      {"a 0.3 s: sin texto, pero nombrado",
       {evento("Ya", 0.3, "8:00", "8:10")},
       "",
       "Ya, 8:00 a 8:10"},
      {"todos empezados: el primero de la lista",
       {evento("Uno", -3600, "7:00", "8:00"), evento("Dos", -60, "8:59", "9:30")},
       "",
       "Uno, 7:00 a 8:00"},
      {"a 60 min justos",
       {evento("Hora", 60 * 60, "13:00", "14:00")},
       " en 60 min",
       "Hora, 13:00 a 14:00"},
      {"en 61 min", {evento("Lejos", 61 * 60, "13:00", "14:00")}, "", "Lejos, 13:00 a 14:00"},
      {"nada hoy", {}, "", "Orvesta"},
  };
  for (const Caso& c : casos) {
    const Titulo t = titulo(c.eventos, kAhora);
    EXPECT_EQ(t.texto, c.texto) << c.nombre;
    EXPECT_EQ(t.ayuda, c.ayuda) << c.nombre;
  }
}

TEST(Titulo, UnEventoQueEmpiezaJustoAhoraYaNoEsElSiguiente) {
  const Titulo t = titulo({evento("Ahora", 0), evento("Después", 120)}, kAhora);
  EXPECT_EQ(t.texto, " en 2 min");
  EXPECT_EQ(t.ayuda, "Después, 10:00 a 11:00");
}

}  // namespace
}  // namespace orvesta
