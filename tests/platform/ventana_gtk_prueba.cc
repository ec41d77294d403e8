// The main window's operations on a real X display (Xvfb) under a real window manager, the
// mouse driven with xdotool as a user would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/glib/gobjeto.h"
#include "platform/window/ventana_gtk.h"

// Last: Xlib's macros would clash with gtest's names.
#include <gdk/gdkx.h>

namespace orvesta {
namespace {

bool espera(const std::function<bool()>& listo, double segundos = 30) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  while (!listo()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool ejecuta(const std::vector<std::string>& argv, std::string* salida = nullptr) {
  std::vector<const char*> a;
  for (const auto& s : argv) a.push_back(s.c_str());
  a.push_back(nullptr);
  gchar* out = nullptr;
  gint estado = 0;
  const bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(a.data()), nullptr, G_SPAWN_SEARCH_PATH,
                               nullptr, nullptr, &out, nullptr, &estado, nullptr) &&
                  g_spawn_check_wait_status(estado, nullptr);
  if (salida) *salida = out ? out : "";
  g_free(out);
  return ok;
}

// Helpers die with the test, even one killed for taking too long.
Objeto<GSubprocessLauncher> lanzador() {
  Objeto<GSubprocessLauncher> l(g_subprocess_launcher_new(
      GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
  g_subprocess_launcher_set_child_setup(
      l.get(), [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
  return l;
}

// A display of the test's own: one Xvfb per test process, whatever else runs beside it.
std::string arrancaXvfb(Objeto<GSubprocess>& x) {
  int tubo[2];
  if (::pipe(tubo) != 0) return "";
  Objeto<GSubprocessLauncher> l = lanzador();
  g_subprocess_launcher_take_fd(l.get(), tubo[1], 3);
  const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                        "1280x1024x24", "-nolisten",  "tcp", nullptr};
  x.reset(g_subprocess_launcher_spawnv(l.get(), argv, nullptr));
  l.reset();  // our copy of the writing end goes with it
  std::string numero;
  char c;
  while (x && ::read(tubo[0], &c, 1) == 1 && c != '\n') numero += c;
  ::close(tubo[0]);
  return numero.empty() ? "" : ":" + numero;
}

class VentanaEnX : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string pantalla = arrancaXvfb(x_);
    ASSERT_FALSE(pantalla.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", pantalla.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // No accessibility bridge: its calls to a registry on the private bus can block the loop.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    // The window manager marks the root window once its start-up is over: a window mapped
    // before then, while it already names itself the manager, can be left unmanaged.
    const char* wm[] = {"openbox", "--sm-disable", "--startup",
                        "xprop -root -f _PRUEBA_LISTO 8s -set _PRUEBA_LISTO si", nullptr};
    Error error;
    gestor_.reset(g_subprocess_launcher_spawnv(lanzador().get(), wm, fuera(error)));
    ASSERT_TRUE(gestor_) << error->message;
    ASSERT_TRUE(espera([] {
      std::string s;
      return ejecuta({"xprop", "-root", "_PRUEBA_LISTO"}, &s) &&
             s.find("\"si\"") != std::string::npos;
    })) << "the window manager did not start";

    w_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(w_, 400, 300);
    GtkWidget* caja = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(w_), caja);
    g_signal_connect(caja, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer n) -> gboolean {
                       ++*static_cast<int*>(n);
                       return FALSE;
                     }),
                     &pulsaciones_);
    ventana_ = std::make_unique<VentanaGtk>(w_);
    ventana_->registraPulsaciones(caja);
    gtk_window_move(w_, 100, 100);
    gtk_widget_show_all(GTK_WIDGET(w_));
    ASSERT_TRUE(
        espera([&] { return gtk_widget_get_mapped(GTK_WIDGET(w_)) && tamano().first == 400; }));
    // Managed: the window manager has framed it, and the frame stays put.
    ASSERT_TRUE(espera([&] {
      std::string s;
      const auto id = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w_)));
      return ejecuta({"xprop", "-id", std::to_string(id), "_NET_FRAME_EXTENTS"}, &s) &&
             s.find(" = ") != std::string::npos;
    }));
    auto quieta = posicion();
    for (int iguales = 0, vueltas = 0; iguales < 5 && vueltas < 200; ++vueltas) {
      espera([] { return false; }, 0.05);
      const auto ahora = posicion();
      iguales = ahora == quieta ? iguales + 1 : 0;
      quieta = ahora;
    }
  }

  void TearDown() override {
    ventana_.reset();
    if (w_) gtk_widget_destroy(GTK_WIDGET(w_));
    for (GSubprocess* p : {gestor_.get(), x_.get()}) {
      if (!p) continue;
      g_subprocess_force_exit(p);
      g_subprocess_wait(p, nullptr, nullptr);
    }
  }

  std::pair<int, int> tamano() const {
    int a = 0, b = 0;
    gtk_window_get_size(w_, &a, &b);
    return {a, b};
  }
  std::pair<int, int> posicion() const {
    int x = 0, y = 0;
    gdk_window_get_root_origin(gtk_widget_get_window(GTK_WIDGET(w_)), &x, &y);
    return {x, y};
  }
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_TRUE(ejecuta(args));
  }
  // Over the window's content, in screen coordinates.
  void sobreLaVentana() {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(w_)), &x, &y);
    xdotool({"mousemove", "--sync", std::to_string(x + 60), std::to_string(y + 60)});
  }

  Objeto<GSubprocess> x_, gestor_;
  GtkWindow* w_ = nullptr;
  std::unique_ptr<VentanaGtk> ventana_;
  int pulsaciones_ = 0;
};

TEST_F(VentanaEnX, MaximizarDosVecesVuelveAlTamano) {
  ventana_->alternaMaximizada();
  // The window manager tells the new state and the new size apart, in either order.
  ASSERT_TRUE(espera([&] { return gtk_window_is_maximized(w_) && tamano().first > 1000; }))
      << gtk_window_is_maximized(w_) << " " << tamano().first;
  ventana_->alternaMaximizada();
  ASSERT_TRUE(espera([&] { return !gtk_window_is_maximized(w_) && tamano().first == 400; }));
  EXPECT_EQ(tamano(), std::make_pair(400, 300));
}

TEST_F(VentanaEnX, ElBotonPrincipalSeLeeAhora) {
  sobreLaVentana();
  EXPECT_FALSE(ventana_->botonPrincipal());
  xdotool({"mousedown", "1"});
  EXPECT_TRUE(espera([&] { return ventana_->botonPrincipal(); }));
  xdotool({"mouseup", "1"});
  EXPECT_TRUE(espera([&] { return !ventana_->botonPrincipal(); }));
  xdotool({"mousedown", "3"});  // another button is not the primary one
  espera([&] { return pulsaciones_ > 1; }, 1);
  EXPECT_FALSE(ventana_->botonPrincipal());
  xdotool({"mouseup", "3"});
}

TEST_F(VentanaEnX, SeMueveDesdeLaPulsacionMientrasSigueElBoton) {
  EXPECT_FALSE(ventana_->mueveDesdePulsacion()) << "no press yet";
  const auto antes = posicion();
  sobreLaVentana();
  xdotool({"mousedown", "1"});
  ASSERT_TRUE(espera([&] { return pulsaciones_ == 1 && ventana_->botonPrincipal(); }))
      << pulsaciones_ << " " << ventana_->botonPrincipal();
  EXPECT_TRUE(ventana_->mueveDesdePulsacion());
  espera([] { return false; }, 0.3);  // the window manager takes the pointer
  for (int i = 0; i < 6; ++i) xdotool({"mousemove_relative", "--sync", "20", "15"});
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(espera([&] {
    return posicion() == std::make_pair(antes.first + 120, antes.second + 90);
  })) << posicion().first
      << "," << posicion().second;

  // The button is up: the same press moves nothing any more.
  const auto despues = posicion();
  EXPECT_FALSE(ventana_->mueveDesdePulsacion());
  xdotool({"mousemove_relative", "--sync", "50", "50"});
  espera([] { return false; }, 0.5);
  EXPECT_EQ(posicion(), despues);
}

}  // namespace
}  // namespace orvesta
