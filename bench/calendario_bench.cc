// The calendar mirror and the copy of the agenda against a private Evolution Data Server, each
// against the bare reads from the store that it cannot do without.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/ratio.h"
#include "calendar/calendario.h"
#include "calendar/dias.h"
#include "calendar/espejo.h"
#include "calendar/tienda_eds.h"
#include "tests/calendar/eds_privado.h"

namespace orvesta {
namespace {

const bool metas = bench::meta("espejo", 1.5) && bench::meta("copia", 1.5);

constexpr int kCitas = 10000;
constexpr int kSuyos = 1000;

fecha::Instante hoy() { return dias::inicio(std::chrono::system_clock::now()); }

// One private store for the whole run, filled once: the mirror's events in the user's calendar,
// the copies in ours.
struct Banco {
  prueba::EdsPrivado eds;
  std::string porQue;
  Objeto<ESourceRegistry> registro;
  std::vector<Objeto<ECalClient>> clientes;  // every enabled calendar, for the bare reads
  TiendaEds* tienda = nullptr;
  std::unique_ptr<Calendario> cal;
  std::vector<Calendario::Suyo> suyos;

  Banco() {
    if (!eds.listo()) {
      porQue = "sin Evolution Data Server privado: " + eds.porQue();
      return;
    }
    registro = toma(e_source_registry_new_sync(nullptr, nullptr));
    if (!registro || !llena()) {
      porQue = "el Evolution Data Server privado no contesta";
      return;
    }
    auto t = std::make_unique<TiendaEds>();
    tienda = t.get();
    cal = std::make_unique<Calendario>(std::move(t), nullptr);
    for (int i = 0; i < kSuyos; ++i) {
      const std::string dia = dias::texto(dias::suma(hoy(), 1 + i % 150)).substr(0, 10);
      suyos.push_back({"e" + std::to_string(i), "Cita " + std::to_string(i), dia,
                       i % 2 ? "09:30" : "16:00", i % 2 ? "10:15" : "17:30",
                       i % 3 ? "" : "Sala " + std::to_string(i % 7)});
    }
    cal->encola([this] {
      if (tienda->acceso()) cal->alinea(suyos);  // makes our calendar and its copies
    });
    cal->espera();
    Lista fuentes(e_source_registry_list_enabled(registro.get(), E_SOURCE_EXTENSION_CALENDAR));
    for (GList* l = fuentes.get(); l; l = l->next)
      if (auto* c = e_cal_client_connect_sync(static_cast<ESource*>(l->data),
                                              E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr,
                                              nullptr))
        clientes.emplace_back(E_CAL_CLIENT(c));
  }

  // Ten thousand events of the user's calendar, over the mirror's window.
  bool llena() {
    Objeto<ESource> f(e_source_registry_ref_source(registro.get(), "system-calendar"));
    if (!f) return false;
    Objeto<ECalClient> c(E_CAL_CLIENT(e_cal_client_connect_sync(
        f.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr)));
    if (!c) return false;
    ICalTimezone* utc = i_cal_timezone_get_utc_timezone();
    const auto desde = dias::suma(hoy(), -espejo::kAntes);
    for (int hecho = 0; hecho < kCitas;) {
      GSList* lote = nullptr;
      for (int i = 0; i < 1000 && hecho < kCitas; ++i, ++hecho) {
        ICalComponent* e = i_cal_component_new_vevent();
        Propio<> uid(e_util_generate_uid());
        i_cal_component_set_uid(e, uid.get());
        i_cal_component_set_summary(e, ("Reunión " + std::to_string(hecho)).c_str());
        if (hecho % 4 == 0) i_cal_component_set_location(e, "Sala grande");
        const auto inicio =
            dias::suma(desde, hecho % 355) + std::chrono::minutes(480 + hecho % 600);
        const auto fin = inicio + std::chrono::minutes(hecho % 10 == 0 ? 60 * 26 : 45);
        Objeto<ICalTime> t0(i_cal_time_new_from_timet_with_zone(
            std::chrono::system_clock::to_time_t(inicio), FALSE, utc));
        Objeto<ICalTime> t1(i_cal_time_new_from_timet_with_zone(
            std::chrono::system_clock::to_time_t(fin), FALSE, utc));
        i_cal_component_take_property(e, i_cal_property_new_dtstart(t0.get()));
        i_cal_component_take_property(e, i_cal_property_new_dtend(t1.get()));
        lote = g_slist_prepend(lote, e);
      }
      GSList* uids = nullptr;
      const bool bien = e_cal_client_create_objects_sync(c.get(), lote, E_CAL_OPERATION_FLAG_NONE,
                                                         &uids, nullptr, nullptr);
      g_slist_free_full(uids, g_free);
      g_slist_free_full(lote, g_object_unref);
      if (!bien) return false;
    }
    return true;
  }
};

Banco& banco() {
  static Banco b;
  return b;
}

// The store's own expansion of every enabled calendar over the mirror's window.
void leeDesnudo(Banco& b) {
  const auto desde = dias::suma(hoy(), -espejo::kAntes),
             hasta = dias::suma(hoy(), espejo::kDespues);
  long n = 0;
  for (auto& c : b.clientes)
    e_cal_client_generate_instances_sync(
        c.get(), std::chrono::system_clock::to_time_t(desde),
        std::chrono::system_clock::to_time_t(hasta), nullptr,
        +[](ICalComponent*, ICalTime*, ICalTime*, gpointer n, GCancellable*, GError**) -> gboolean {
          ++*static_cast<long*>(n);
          return TRUE;
        },
        &n);
  benchmark::DoNotOptimize(n);
}

void espejoDe(benchmark::State& estado) {
  Banco& b = banco();
  if (!b.porQue.empty()) {
    estado.SkipWithError(b.porQue.c_str());
    return;
  }
  std::size_t bytes = 0;
  bench::compara(
      estado, [&] { leeDesnudo(b); },
      [&] {
        b.cal->encola([&] {
          const auto desde = dias::suma(hoy(), -espejo::kAntes);
          const auto citas = b.tienda->citas(desde, dias::suma(hoy(), espejo::kDespues), nullptr);
          bytes = citas ? espejo::texto(*citas, desde).value_or("").size() : 0;
        });
        b.cal->espera();
      });
  estado.counters["bytes"] = double(bytes);
}
BENCHMARK(espejoDe)->Name("espejo")->UseManualTime()->Unit(benchmark::kMillisecond);

// The copies' read: our calendar's events in the copies' window.
void leeMioDesnudo(Banco& b, const std::string& uid) {
  for (auto& c : b.clientes) {
    if (uid != e_source_get_uid(e_client_get_source(E_CLIENT(c.get())))) continue;
    const auto desde = dias::suma(hoy(), -7), hasta = dias::suma(hoy(), 200);
    Propio<> d(isodate_from_time_t(std::chrono::system_clock::to_time_t(desde)));
    Propio<> h(isodate_from_time_t(std::chrono::system_clock::to_time_t(hasta)));
    Propio<> sexp(g_strdup_printf("(occur-in-time-range? (make-time \"%s\") (make-time \"%s\"))",
                                  d.get(), h.get()));
    GSList* l = nullptr;
    e_cal_client_get_object_list_sync(c.get(), sexp.get(), &l, nullptr, nullptr);
    benchmark::DoNotOptimize(g_slist_length(l));
    g_slist_free_full(l, g_object_unref);
  }
}

void copiaSinCambios(benchmark::State& estado) {
  Banco& b = banco();
  if (!b.porQue.empty()) {
    estado.SkipWithError(b.porQue.c_str());
    return;
  }
  std::string uid;
  std::size_t copias = 0;
  b.cal->encola([&] {
    if (auto c = b.cal->mio(false)) {
      uid = c->id;
      if (auto m = b.cal->losMios(*c)) copias = m->size();
    }
  });
  b.cal->espera();
  if (copias != std::size_t(kSuyos)) {
    estado.SkipWithError("las copias no se hicieron");
    return;
  }
  bench::compara(
      estado, [&] { leeMioDesnudo(b, uid); },
      [&] {
        b.cal->encola([&] { b.cal->alinea(b.suyos); });
        b.cal->espera();
      });
  estado.counters["copias"] = double(copias);
}
BENCHMARK(copiaSinCambios)->Name("copia")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvesta
