#include "platform/glib/obrero.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvesta {
namespace {
using namespace std::chrono_literals;

TEST(Obrero, HaceLosTrabajosEnOrdenYEnSuHilo) {
  std::vector<int> hechos;
  std::thread::id suyo;
  {
    Obrero obrero;
    obrero.deja([&] {
      std::this_thread::sleep_for(20ms);  // a slow first job does not let the others pass it
      suyo = std::this_thread::get_id();
      hechos.push_back(1);
    });
    obrero.deja([&] { hechos.push_back(2); });
    EXPECT_EQ(obrero.encarga([&] { return hechos.size(); }).toma(), 2u);
    for (int i = 3; i <= 50; ++i) obrero.deja([&hechos, i] { hechos.push_back(i); });
  }  // waits for the jobs already given
  ASSERT_EQ(hechos.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(hechos[i], i + 1);
  EXPECT_NE(suyo, std::this_thread::get_id());
}

TEST(Obrero, UnEncargoSoltadoEsperaAlTrabajo) {
  Obrero obrero;
  std::atomic<bool> hecho = false;
  {
    std::string local = "vive";
    auto encargo = obrero.encarga([&] {
      std::this_thread::sleep_for(30ms);
      hecho = local == "vive";
    });
  }  // `local` must outlive the job that reads it
  EXPECT_TRUE(hecho);
}

TEST(Obrero, LaExcepcionDeUnTrabajoLlegaAQuienLoEspera) {
  Obrero obrero;
  auto falla = obrero.encarga([]() -> int { throw std::runtime_error("sin sitio"); });
  EXPECT_THROW(falla.toma(), std::runtime_error);
  EXPECT_EQ(obrero.encarga([] { return 7; }).toma(), 7);  // and the worker goes on
}

}  // namespace
}  // namespace orvesta
