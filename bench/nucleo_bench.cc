// The day summary through the host against a bare JavaScriptCore call of the same function on
// the same context, for a data document of 1 MB (256 KB with --rapido); and the summary of the
// data file asked for through the core's own thread against the same read and call made where
// it is asked.
#include <jsc/jsc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "platform/files/archivo.h"
#include "platform/formats/json.h"
#include "platform/time/fecha.h"
#include "store/datos.h"
#include "store/nucleo.h"
#include "store/nucleo_aparte.h"

namespace orvesta::bench {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono;

const bool registrada = meta("resumen", 1.1) && meta("resumenAparte", 1.1);

// The shipped logic core and a data folder of its own, unless the caller chose others.
// Resolved before any benchmark runs, since both are fixed once per process.
struct Lugares {
  std::string carpeta;  // the data folder made here, removed at exit; empty when given
  Lugares() {
    ::setenv("ORVESTA_RECURSOS", ORVESTA_BENCH_RECURSOS, 0);
    if (std::getenv("TOVEL_DATOS")) return;
    std::string plantilla = (fs::temp_directory_path() / "orvesta-bench-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) return;
    carpeta = plantilla;
    ::setenv("TOVEL_DATOS", carpeta.c_str(), 1);
  }
  ~Lugares() {
    std::error_code ec;
    if (!carpeta.empty()) fs::remove_all(carpeta, ec);
  }
};
Lugares lugares;

std::string dia(fecha::Instante t) { return fecha::local(t, "%Y-%m-%d"); }

// A data document of about `bytes`, in the shipped core's terms: a few years of tasks,
// events, habits, money and notes.
std::string datos(fecha::Instante ahora, std::size_t bytes) {
  Json d = {{"rev", 41}, {"ocultas", {"dinero"}}};
  Json& tareas = d["tareas"] = Json::array();
  Json& eventos = d["eventos"] = Json::array();
  Json& notas = d["notas"] = Json::array();
  Json& cobros = d["dinero"]["cobros"] = Json::array();
  d["dinero"]["meta"] = 3000;
  Json& habitos = d["habitos"] = Json::array();
  for (int h = 0; h < 12; ++h) {
    Json dias = Json::array();
    for (int i = 0; i < 300; i += 1 + (i * 7 + h) % 3) dias.push_back(dia(ahora - days(i)));
    habitos.push_back({{"id", "h" + std::to_string(h)},
                       {"t", "Hábito " + std::to_string(h)},
                       {"icono", "✓"},
                       {"hechos", dias}});
  }
  Json hechos = Json::array();
  for (int i = 0; i < 200; i += 2) hechos.push_back(dia(ahora - days(i)));
  d["gym"] = {{"plan", {true, false, true, false, true, false, false}},
              {"hechos", hechos},
              {"objetivo", 3},
              {"rutina", "piernas"}};
  // Six items timed over forty days, and one of them running for 25 minutes.
  Json& cronos = d["cronos"] = Json::array();
  for (int c = 0; c < 6; ++c) {
    for (int i = 0; i < 40; ++i) {
      const double ini = fecha::milisegundos(ahora - hours(24 * i + c));
      cronos.push_back({{"id", "c" + std::to_string(c) + "-" + std::to_string(i)},
                        {"t", "Proyecto " + std::to_string(c)},
                        {"ini", ini},
                        {"fin", ini + 1800000}});
    }
  }
  cronos.push_back({{"id", "c3-en-marcha"},
                    {"t", "Proyecto 3"},
                    {"ini", fecha::milisegundos(ahora) - 25 * 60000.0},
                    {"fin", nullptr}});
  Json entregas = Json::array();
  for (int e = 0; e < 20; ++e)
    entregas.push_back({{"id", "d" + std::to_string(e)},
                        {"t", "Entrega " + std::to_string(e)},
                        {"fecha", dia(ahora + days(e - 5))},
                        {"avance", e / 20.0}});
  d["proyectos"] = Json::array({{{"id", "p1"}, {"nombre", "Cliente"}, {"entregas", entregas}}});
  d["doradas"] = {"Lo primero, lo importante.", "Termina lo que empiezas.", "Una cosa cada vez."};
  for (int i = 0; d.dump().size() < bytes; ++i) {
    for (int k = 0; k < 50; ++k, ++i) {
      const std::string n = std::to_string(i);
      const int atras = i % 900 - 3;  // days ago; a few in the days ahead
      const fecha::Instante t = ahora - days(atras);
      const std::string f = dia(t);
      const bool hecha = atras > 7 || i % 3 == 0;
      Json tarea = {{"id", "t" + n},
                    {"t", "Tarea número " + n + " con algo de texto"},
                    {"fecha", f},
                    {"hora", i % 4 ? "" : "18:30"},
                    {"hecha", hecha}};
      if (hecha) tarea["hechaEn"] = fecha::milisegundos(t);
      tareas.push_back(std::move(tarea));
      eventos.push_back({{"id", "e" + n},
                         {"t", "Cita " + n},
                         {"fecha", f},
                         {"ini", "09:" + std::to_string(10 + i % 50)},
                         {"fin", "10:00"},
                         {"tipo", i % 2 ? "clase" : "reunion"},
                         {"lugar", "Sala " + std::to_string(i % 7)},
                         {"aviso", 10}});
      cobros.push_back({{"importe", 10.5 + i % 300}, {"cobrado", i % 7 != 0}, {"cobradoEl", f}});
      if (i % 10 == 0)
        notas.push_back({{"id", "n" + n}, {"texto", std::string(300, 'a' + i % 26)}});
    }
  }
  return d.dump();
}

// A calendar mirror of a week with a few events a day.
std::string espejo(fecha::Instante ahora) {
  Json eventos = Json::array();
  for (int i = -1; i < 6; ++i)
    for (int e = 0; e < 4; ++e)
      eventos.push_back({{"id", std::to_string(i) + "-" + std::to_string(e)},
                         {"t", "Evento del calendario"},
                         {"fecha", dia(ahora + days(i))},
                         {"ini", std::to_string(10 + e) + ":00"},
                         {"fin", std::to_string(11 + e) + ":00"},
                         {"lugar", "Trabajo"}});
  return eventos.dump();
}

struct Entrada {
  fecha::Instante ahora = system_clock::now();
  std::string datos, apple;
};

const Entrada& entrada() {
  static const Entrada e = [] {
    Entrada e;
    e.datos = datos(e.ahora, rapido() ? 256 * 1024 : 1024 * 1024);
    if (!lugares.carpeta.empty()) {
      archivo::creaCarpetas(Datos::carpeta());
      archivo::escribeAtomico(Datos::apple(), espejo(e.ahora));
      archivo::escribeAtomico(Datos::archivo(), e.datos);
    }
    // What the host will hand the script: the mirror as it stands, else "[]".
    try {
      e.apple = archivo::lee(Datos::apple());
    } catch (const std::system_error&) {
      e.apple = "[]";
    }
    return e;
  }();
  return e;
}

struct Suelta {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using Valor = std::unique_ptr<JSCValue, Suelta>;

Valor cadena(JSCContext* c, const std::string& texto) {
  GBytes* b = g_bytes_new_static(texto.data(), texto.size());
  Valor v(jsc_value_new_string_from_bytes(c, b));
  g_bytes_unref(b);
  return v;
}

void base(benchmark::State& estado) {
  const Entrada& e = entrada();
  std::lock_guard<std::mutex> cerrado(Datos::cerrojo());
  JSCContext* c = Datos::motor();
  if (!c) return estado.SkipWithError("no hay núcleo");
  Valor n(jsc_context_evaluate(c, "N", 1));
  const double ms = fecha::milisegundos(e.ahora);
  auto llama = [&] {
    Valor a[] = {cadena(c, e.datos), Valor(jsc_value_new_number(c, ms)), cadena(c, e.apple)};
    JSCValue* crudos[] = {a[0].get(), a[1].get(), a[2].get()};
    Valor r(jsc_value_object_invoke_methodv(n.get(), "resumen", 3, crudos));
    GBytes* texto = jsc_value_to_string_as_bytes(r.get());
    const gsize largo = g_bytes_get_size(texto);
    g_bytes_unref(texto);
    return largo;
  };
  for (int i = 0; i < 3; ++i) llama();  // the same warm-up as the host's side
  gsize largo = 0;
  for (auto _ : estado) benchmark::DoNotOptimize(largo = llama());
  estado.counters["resumen_bytes"] = double(largo);
}

void host(benchmark::State& estado) {
  const Entrada& e = entrada();
  for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(Datos::resumen(e.datos, e.ahora));
  for (auto _ : estado) {
    std::optional<Resumen> r = Datos::resumen(e.datos, e.ahora);
    if (!r) return estado.SkipWithError("sin resumen");
    benchmark::DoNotOptimize(r);
  }
}

// What moving the core off the main loop costs an asker: the way to the core's thread and
// back, with a wait longer than any call so that the answer is always the fresh one.
void aparte(benchmark::State& estado) {
  if (lugares.carpeta.empty())
    return estado.SkipWithError("reads the data file: its own folder only");
  entrada();
  NucleoAparte nucleo({}, seconds(10));
  for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(nucleo.resumen());
  compara(
      estado, [] { benchmark::DoNotOptimize(orvesta::resumen()); },
      [&] { benchmark::DoNotOptimize(nucleo.resumen()); });
}

BENCHMARK(base)->Name("resumen/base")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(host)->Name("resumen/orvesta")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(aparte)
    ->Name("resumenAparte")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
}  // namespace orvesta::bench
