// Calls into the logic core from several threads at once (also run under ThreadSanitizer).
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "store/nucleo.h"
#include "tests/store/nucleo/entorno.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;

// First in the file, so that in a whole run of the program the context does not exist yet.
TEST(Hilos, DosPrimerasLlamadasALaVezHacenUnSoloContexto) {
  std::barrier salida(2);
  std::optional<std::string> a, b;
  std::thread uno([&] {
    salida.arrive_and_wait();
    a = Datos::nucleo("eco", {"uno"});
  });
  std::thread otro([&] {
    salida.arrive_and_wait();
    b = Datos::nucleo("eco", {"otro"});
  });
  uno.join();
  otro.join();
  EXPECT_EQ(a, R"([["string","uno"]])");
  EXPECT_EQ(b, R"([["string","otro"]])");
}

TEST(Hilos, UnaLlamadaEsperaAQueSeSuelteElCerrojo) {
  std::atomic<bool> hecha = false;
  std::optional<std::string> texto;
  std::unique_lock<std::mutex> cerrado(Datos::cerrojo());
  std::thread hilo([&] {
    texto = Datos::nucleo("eco", {"x"});
    hecha = true;
  });
  // Time for a call that ignored the lock to finish; one that honours it never does.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(hecha);
  cerrado.unlock();
  hilo.join();
  EXPECT_EQ(texto, R"([["string","x"]])");
}

// Without the lock one thread's pending exception is cleared by, or leaks into, the other's call.
TEST(Hilos, LasExcepcionesNoPasanDeUnaLlamadaAOtra) {
  constexpr int kVueltas = 1000;
  prueba::vaciaRegistro();
  std::barrier salida(2);
  int fallosLanza = 0, fallosEco = 0;
  std::thread lanza([&] {
    salida.arrive_and_wait();
    for (int i = 0; i < kVueltas; ++i) fallosLanza += Datos::nucleo("lanza", {"a"}).has_value();
  });
  std::thread eco([&] {
    salida.arrive_and_wait();
    for (int i = 0; i < kVueltas; ++i)
      fallosEco += Datos::nucleo("eco", {"b"}) != std::optional<std::string>(R"([["string","b"]])");
  });
  lanza.join();
  eco.join();
  EXPECT_EQ(fallosLanza, 0);
  EXPECT_EQ(fallosEco, 0);
  const auto lineas = prueba::registro();
  EXPECT_EQ(lineas.size(), std::size_t(kVueltas));
  EXPECT_EQ(std::count(lineas.begin(), lineas.end(), prueba::deOrvesta("Orvesta: Error: a")),
            kVueltas);
}

}  // namespace
}  // namespace orvesta
