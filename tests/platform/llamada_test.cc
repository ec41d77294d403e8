/*
 * Checks that completions of asynchronous work reach their owner once, on the main loop, and not
 * after the owner has cancelled or gone. tarda plays the slow operation with a GTask and a timer,
 * acaba reads its result, and gira turns the default main context until a condition holds. Nothing
 * is delivered unless a test turns that loop, which lets it destroy or cancel an owner while an
 * answer is still pending.
 */
#include "platform/glib/llamada.h"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/glib/obrero.h"

namespace orvesta {
namespace {

// An asynchronous operation that answers `valor` after `ms` milliseconds, or cancelled.
void tarda(int ms, int valor, const Llamada::Comienzo& c) {
  // The timer holds the task's only lasting reference and drops it after answering. It fires even
  // after a cancellation, so `listo` is still called with `dato` when the owner may be gone.
  GTask* t = g_task_new(nullptr, c.cancelable, c.listo, c.dato);
  g_task_set_task_data(t, GINT_TO_POINTER(valor), nullptr);
  g_timeout_add(
      ms,
      +[](gpointer t) -> gboolean {
        g_task_return_int(G_TASK(t), GPOINTER_TO_INT(g_task_get_task_data(G_TASK(t))));
        g_object_unref(t);
        return G_SOURCE_REMOVE;
      },
      t);
}

int acaba(GAsyncResult* r) {
  Error e;
  return static_cast<int>(g_task_propagate_int(G_TASK(r), fuera(e)));
}

// Turns the main loop until `hecho` holds or a second passes.
template <class F>
void gira(F hecho, int ms = 1000) {
  // Monotonic time is in microseconds. The turns do not block, so the limit holds even when no
  // event arrives.
  gint64 fin = g_get_monotonic_time() + ms * 1000;
  while (!hecho() && g_get_monotonic_time() < fin) g_main_context_iteration(nullptr, FALSE);
}

void giraUnRato(int ms) {
  gira([] { return false; }, ms);
}

TEST(Llamada, CadaLlamadaAcabaUnaVezConSuResultado) {
  Llamada llamada;
  std::vector<int> vistos;
  // Delays of 30, 10 and 20 ms, so the calls finish as 1, 2, 3 and not in the order they began.
  for (int v : {3, 1, 2})
    tarda(v * 10, v,
          llamada.empieza([&](GObject*, GAsyncResult* r) { vistos.push_back(acaba(r)); }));
  EXPECT_EQ(llamada.enCurso(), 3);
  gira([&] { return vistos.size() == 3; });
  // Keeps turning after the third result, so a completion delivered twice would be seen.
  giraUnRato(50);
  EXPECT_EQ(vistos, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(llamada.enCurso(), 0);
}

TEST(Llamada, NadaVuelveCuandoElDuenoSeVa) {
  bool llamado = false;
  {
    Llamada llamada;
    tarda(20, 1, llamada.empieza([&](GObject*, GAsyncResult*) { llamado = true; }));
  }
  giraUnRato(80);
  EXPECT_FALSE(llamado);
}

TEST(Llamada, LaOperacionSeEnteraDeQueSeCancelo) {
  // A real GIO call: reading a file that exists, cancelled before it can answer.
  std::optional<bool> cancelada;
  Objeto<GFile> archivo = toma(g_file_new_for_path("/"));
  // A plain pointer, so the owner can be deleted between the start of the operation and its
  // answer.
  auto* dueno = new Llamada;
  auto c = dueno->empieza([](GObject*, GAsyncResult*) { ADD_FAILURE() << "called back"; });
  // An extra reference keeps the cancellable readable after its owner is deleted.
  Objeto<GCancellable> suyo = comparte(c.cancelable);
  g_file_query_info_async(archivo.get(), G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE,
                          G_PRIORITY_DEFAULT, c.cancelable, c.listo, c.dato);
  delete dueno;
  // Read before the loop turns: deleting the owner must cancel at once.
  cancelada = g_cancellable_is_cancelled(suyo.get());
  giraUnRato(50);
  EXPECT_EQ(cancelada, true);
}

TEST(Llamada, CancelaSoloLoQueEstabaEnCurso) {
  Llamada llamada;
  std::vector<int> vistos;
  tarda(10, 1, llamada.empieza([&](GObject*, GAsyncResult* r) { vistos.push_back(acaba(r)); }));
  // The count drops to zero immediately, though the first timer has yet to fire. The same object
  // then accepts a new call.
  llamada.cancela();
  EXPECT_EQ(llamada.enCurso(), 0);
  tarda(20, 2, llamada.empieza([&](GObject*, GAsyncResult* r) { vistos.push_back(acaba(r)); }));
  gira([&] { return !vistos.empty(); });
  giraUnRato(30);
  EXPECT_EQ(vistos, std::vector<int>{2});
}

TEST(Llamada, UnaFinalizacionPuedeSoltarASuDueno) {
  auto llamada = std::make_unique<Llamada>();
  bool hecho = false;
  // The completion destroys the Llamada that is calling it, then still uses its own captures; both
  // must survive until it returns.
  tarda(5, 1, llamada->empieza([&](GObject*, GAsyncResult*) {
    llamada.reset();
    hecho = true;
  }));
  gira([&] { return hecho; });
  EXPECT_TRUE(hecho);
  EXPECT_EQ(llamada, nullptr);
}

TEST(Obrero, LaFinalizacionLlegaAlBuclePrincipal) {
  Obrero obrero;
  const GThread* principal = g_thread_self();
  const GThread* trabajo = nullptr;
  const GThread* vuelta = nullptr;
  std::string resultado;
  obrero.encargaYVuelve(
      [&] {
        trabajo = g_thread_self();
        return std::string("hecho");
      },
      [&](std::string r) {
        vuelta = g_thread_self();
        resultado = std::move(r);
      });
  bool sinValor = false;
  // A job that returns nothing takes a completion without arguments.
  obrero.encargaYVuelve([] {}, [&] { sinValor = true; });
  gira([&] { return !resultado.empty() && sinValor; });
  EXPECT_EQ(resultado, "hecho");
  EXPECT_NE(trabajo, principal);
  EXPECT_EQ(vuelta, principal);
  EXPECT_TRUE(sinValor);
}

// The loop is not turned inside the block, so the completion cannot run before the Obrero is
// destroyed.
TEST(Obrero, UnaFinalizacionPendienteNoCorreSiElObreroSeFue) {
  bool llamado = false;
  {
    Obrero obrero;
    obrero.encargaYVuelve([] { return 1; }, [&](int) { llamado = true; });
  }  // the job has run; its completion waits in the main loop's queue
  giraUnRato(30);
  EXPECT_FALSE(llamado);
}

}  // namespace
}  // namespace orvesta
