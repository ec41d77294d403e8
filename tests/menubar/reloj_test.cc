#include "menubar/reloj.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvesta {
namespace {

using namespace std::chrono;

// The port as the tests drive it: they tell of a set or a resume themselves.
class HoraDePrueba : public CambioDeHora {
 public:
  void alCambiar(std::function<void()> f) override { f_ = std::move(f); }
  void cambia() {
    if (f_) f_();
  }
  bool escuchada() const { return static_cast<bool>(f_); }

 private:
  std::function<void()> f_;
};

// Runs the main loop until `hasta` holds or `plazo` passes.
template <typename F>
bool gira(F hasta, milliseconds plazo) {
  const auto fin = steady_clock::now() + plazo;
  while (!hasta() && steady_clock::now() < fin) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return hasta();
}

// A time zone for this test's process, put back as it was afterwards.
class Zona {
 public:
  explicit Zona(const char* tz) {
    if (const char* antes = std::getenv("TZ")) antes_ = antes;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zona() {
    if (antes_)
      ::setenv("TZ", antes_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> antes_;
};

class RelojDePrueba : public ::testing::Test {
 protected:
  Reloj::Acciones acciones() {
    Reloj::Acciones a;
    a.minuto = [this] { ++minutos; };
    a.hora = [this] { ++horas; };
    a.ahora = [this] { return ahora; };
    return a;
  }
  // Waits for the next tick of a one-second clock.
  void tic() {
    const int antes = minutos;
    ASSERT_TRUE(gira([&] { return minutos > antes; }, seconds(10)));
  }

  fecha::Instante ahora{milliseconds(1'714'986'000'000)};  // a Monday, 09:00 UTC
  HoraDePrueba hora;
  int minutos = 0, horas = 0;
};

TEST_F(RelojDePrueba, CadaMinutoElTituloYLosAvisosAlCambiarLaHora) {
  Zona zona("UTC");
  Reloj reloj(acciones(), &hora, seconds(1));
  // (the clock's time at the next tick, whether the reminders are asked for then)
  const struct {
    seconds adelanto;
    bool avisos;
  } pasos[] = {
      {seconds(0), false},  {minutes(30), false},  // 09:30: the same hour
      {minutes(30), true},                         // 10:00
      {minutes(59), false},                        // 10:59
      {hours(23), true},                           // 09:59 the next day: a jump nobody told of
      {hours(24), true},                           // the same hour a day later
      {-hours(24), true},                          // and back
  };
  int esperadas = 0;
  for (const auto& p : pasos) {
    ahora += p.adelanto;
    esperadas += p.avisos;
    tic();
    EXPECT_EQ(horas, esperadas) << p.adelanto.count();
  }
}

TEST_F(RelojDePrueba, LaHoraQueRepiteElCambioDeInvierno) {
  Zona zona("CET-1CEST,M3.5.0,M10.5.0/3");
  ahora = fecha::Instante(seconds(1'729'989'000));  // 2024-10-27 00:30 UTC: 02:30 summer time
  Reloj reloj(acciones(), &hora, seconds(1));
  ahora += hours(1);  // 02:30 again, in winter time: an hour later all the same
  tic();
  EXPECT_EQ(horas, 1);
}

TEST_F(RelojDePrueba, UnaPuestaOUnDespertarLoRehaceTodoEnElActo) {
  Reloj reloj(acciones(), &hora, seconds(1));
  ASSERT_TRUE(hora.escuchada());
  hora.cambia();
  EXPECT_EQ(minutos, 1);
  EXPECT_EQ(horas, 1);
  ahora += hours(2);
  hora.cambia();
  EXPECT_EQ(minutos, 2);
  EXPECT_EQ(horas, 2);
  // The hour it found is the one looked at: the next tick does not ask again for it.
  tic();
  EXPECT_EQ(horas, 2);
}

TEST_F(RelojDePrueba, NadaTrasIrse) {
  auto reloj = std::make_unique<Reloj>(acciones(), &hora, seconds(1));
  reloj.reset();
  EXPECT_FALSE(hora.escuchada());
  gira([] { return false; }, milliseconds(1500));
  EXPECT_EQ(minutos, 0);
  // Without a port the clock still ticks.
  Reloj solo(acciones(), nullptr, seconds(1));
  tic();
}

// At its real pace: the first tick a minute after the start, not before.
TEST_F(RelojDePrueba, UnMinutoDeVerdad) {
  Reloj reloj(acciones(), &hora);
  const auto inicio = steady_clock::now();
  ASSERT_TRUE(gira([&] { return minutos > 0; }, seconds(75)));
  EXPECT_GE(steady_clock::now() - inicio, seconds(59));
  EXPECT_EQ(minutos, 1);
  EXPECT_EQ(horas, 0);
}

}  // namespace
}  // namespace orvesta
