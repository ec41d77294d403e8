#pragma once

#include <libecal/libecal.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/glib/gobjeto.h"

namespace orvesta {

namespace eds {
// The bus names of the desktop's calendar services: the list of calendars, and the calendars.
inline constexpr char kRegistro[] = "org.gnome.evolution.dataserver.Sources5";
inline constexpr char kFabrica[] = "org.gnome.evolution.dataserver.Calendar8";
}  // namespace eds

// Watches every enabled calendar and the list of calendars from a thread of its own, with a main
// context of its own, and hands a burst of changes to the main loop as one call of `f`. A
// service that goes and comes back is watched afresh.
class Centinela {
 public:
  // Returns once the calendars are watched.
  explicit Centinela(std::function<void()> f);
  // A call already handed to the main loop is dropped.
  ~Centinela();
  Centinela(const Centinela&) = delete;
  Centinela& operator=(const Centinela&) = delete;

 private:
  void corre();
  void rehace();
  void pulso(bool rehacer);
  static void cambioDeCita(ECalClientView*, gpointer, gpointer yo);
  static void cambioDeFuente(ESourceRegistry*, ESource*, gpointer yo);
  static void aparece(GDBusConnection*, const gchar*, const gchar*, gpointer yo);
  static void desaparece(GDBusConnection*, const gchar*, gpointer yo);

  std::function<void()> f_;
  std::shared_ptr<int> vivo_ = std::make_shared<int>(0);
  Contexto contexto_{g_main_context_new()};
  GMainLoop* bucle_ = g_main_loop_new(contexto_.get(), FALSE);
  Objeto<ESourceRegistry> registro_;
  std::vector<Objeto<ECalClient>> clientes_;
  std::vector<Objeto<ECalClientView>> vistas_;
  GSource* temporizador_ = nullptr;  // the burst under way; one reference of ours
  bool rehacer_ = false;
  bool perdido_ = false;
  std::promise<void> listo_;
  std::thread hilo_;  // last: it starts once everything above is made
};

}  // namespace orvesta
