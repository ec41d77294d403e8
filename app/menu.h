#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace orvesta {

// The main menu: the application, editing (handed to the page) and the window, as the
// application's actions with their keys. Built at launch, before the page and the window
// exist: what its items act on is reached through the calls it is given.
class Menu {
 public:
  struct Acciones {
    std::function<WebKitWebView*()> web;  // where editing goes; none yet: nothing happens
    std::function<GtkWindow*()> ventana;  // the main window, once made
    std::function<void()> oculta;         // hides the window, keeping its frame
    std::function<void()> completa;       // full screen and back
    std::function<void()> salir;          // "Salir de Orvesta"
  };

  // Builds the whole menu and makes it the application's main menu.
  Menu(GtkApplication* app, Acciones acciones);
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

 private:
  static Menu* de(gpointer p) { return static_cast<Menu*>(p); }
  void edita(const char* orden);

  static void acerca(GSimpleAction*, GVariant*, gpointer p);
  static void ocultar(GSimpleAction*, GVariant*, gpointer p);
  static void salir(GSimpleAction*, GVariant*, gpointer p);
  static void deshacer(GSimpleAction*, GVariant*, gpointer p);
  static void rehacer(GSimpleAction*, GVariant*, gpointer p);
  static void cortar(GSimpleAction*, GVariant*, gpointer p);
  static void copiar(GSimpleAction*, GVariant*, gpointer p);
  static void pegar(GSimpleAction*, GVariant*, gpointer p);
  static void todo(GSimpleAction*, GVariant*, gpointer p);
  static void cerrar(GSimpleAction*, GVariant*, gpointer p);
  static void minimizar(GSimpleAction*, GVariant*, gpointer p);
  static void completa(GSimpleAction*, GVariant*, gpointer p);

  Acciones acciones_;
};

}  // namespace orvesta
