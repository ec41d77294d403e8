#include "app/ventana.h"

#include <algorithm>
#include <chrono>

#include "platform/settings/ajustes.h"

namespace orvesta {
using namespace std::chrono_literals;

namespace {
constexpr int kAncho = 1400, kAlto = 880;
constexpr int kAnchoMinimo = 1000, kAltoMinimo = 640;
constexpr char kMarco[] = "principal";

constexpr char kEstilo[] = "#principal, #principal decoration { background-color: #000000; }";

// Whether enough of a window at that place shows on one of the screens to be taken again.
bool aLaVista(int x, int y, int ancho, int alto) {
  constexpr int kVisible = 100;
  GdkDisplay* pantalla = gdk_display_get_default();
  const int n = pantalla ? gdk_display_get_n_monitors(pantalla) : 0;
  if (n == 0) return true;  // nothing known: the desktop decides
  const GdkRectangle marco = {x, y, ancho, alto};
  for (int i = 0; i < n; ++i) {
    GdkRectangle monitor, comun;
    gdk_monitor_get_geometry(gdk_display_get_monitor(pantalla, i), &monitor);
    if (gdk_rectangle_intersect(&marco, &monitor, &comun) &&
        comun.width >= std::min(kVisible, ancho) && comun.height >= std::min(kVisible, alto))
      return true;
  }
  return false;
}
}  // namespace

VentanaPrincipal::VentanaPrincipal(GtkApplication* app, WebKitWebView* web) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  Objeto<GtkCssProvider> css = toma(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), kEstilo, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* w = gtk_application_window_new(app);
  ventana_ = GTK_WINDOW(w);
  g_object_ref_sink(w);  // kept when closed
  gtk_widget_set_name(w, "principal");
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), FALSE);
  gtk_window_set_title(ventana_, "Orvesta");
  gtk_window_set_icon_name(ventana_, "com.kavrel.Orvesta");
  // An empty title bar that is never shown: the page reaches the top edge.
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(barra, TRUE);
  gtk_window_set_titlebar(ventana_, barra);

  // On the content, not the window: the window adds its invisible resize borders.
  gtk_widget_set_size_request(GTK_WIDGET(web), kAnchoMinimo, kAltoMinimo);
  gtk_window_set_default_size(ventana_, kAncho, kAlto);
  gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(web));
  gtk_widget_show(GTK_WIDGET(web));

  g_signal_connect(w, "delete-event", G_CALLBACK(&VentanaPrincipal::cierra), this);
  g_signal_connect(w, "configure-event", G_CALLBACK(&VentanaPrincipal::configura), this);
  g_signal_connect(w, "window-state-event", G_CALLBACK(&VentanaPrincipal::estado), this);

  ajustes_ = ajustes();
  gtk_window_set_position(ventana_, GTK_WIN_POS_CENTER);
  restauraMarco();
}

VentanaPrincipal::~VentanaPrincipal() { g_signal_handlers_disconnect_by_data(ventana_, this); }

gboolean VentanaPrincipal::cierra(GtkWidget*, GdkEvent*, gpointer yo) {
  static_cast<VentanaPrincipal*>(yo)->oculta();
  return TRUE;  // never destroyed: it only hides
}

gboolean VentanaPrincipal::configura(GtkWidget* w, GdkEventConfigure*, gpointer yo) {
  auto* v = static_cast<VentanaPrincipal*>(yo);
  if (!v->maximizada_ && !v->completa_) {
    gtk_window_get_position(GTK_WINDOW(w), &v->marco_[0], &v->marco_[1]);
    gtk_window_get_size(GTK_WINDOW(w), &v->marco_[2], &v->marco_[3]);
  }
  v->guardadoMarco_.pide(1s, [v] { v->guardaMarco(); });
  return FALSE;
}

gboolean VentanaPrincipal::estado(GtkWidget*, GdkEventWindowState* e, gpointer yo) {
  auto* v = static_cast<VentanaPrincipal*>(yo);
  v->maximizada_ = e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  v->completa_ = e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  v->guardadoMarco_.pide(1s, [v] { v->guardaMarco(); });
  return FALSE;
}

void VentanaPrincipal::restauraMarco() {
  if (!ajustes_) return;
  Variante v = variante(g_settings_get_value(ajustes_.get(), kMarco));
  gint x, y, ancho, alto;
  gboolean max;
  g_variant_get(v.get(), "(iiiib)", &x, &y, &ancho, &alto, &max);
  if (ancho <= 0 || alto <= 0) return;  // never saved: stays centred
  gtk_window_set_default_size(ventana_, std::max(ancho, kAnchoMinimo), std::max(alto, kAltoMinimo));
  if (max) gtk_window_maximize(ventana_);
  // Left on a screen that is no longer there: it comes back centred, not out of reach, and
  // its new place is saved once it has one.
  if (!aLaVista(x, y, ancho, alto)) return;
  gtk_window_set_position(ventana_, GTK_WIN_POS_NONE);
  gtk_window_move(ventana_, x, y);
  marco_[0] = x, marco_[1] = y, marco_[2] = ancho, marco_[3] = alto;
}

void VentanaPrincipal::guardaMarco() {
  guardadoMarco_.cancela();
  if (!ajustes_ || marco_[2] <= 0) return;
  g_settings_set(ajustes_.get(), kMarco, "(iiiib)", marco_[0], marco_[1], marco_[2], marco_[3],
                 static_cast<gboolean>(maximizada_));
}

void VentanaPrincipal::oculta() {
  guardaMarco();
  gtk_widget_hide(GTK_WIDGET(ventana_));
}

void VentanaPrincipal::pantallaCompleta() {
  if (completa_)
    gtk_window_unfullscreen(ventana_);
  else
    gtk_window_fullscreen(ventana_);
}

}  // namespace orvesta
