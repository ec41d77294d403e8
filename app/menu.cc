// The main menu: the application, editing (handed to the page) and the window. Ctrl stands
// where the other desktop has Command.
#include "app/app.h"

namespace orvesta {

struct App::Acciones {
  static App* app(gpointer p) { return static_cast<App*>(p); }
  static void edita(gpointer p, const char* orden) {
    if (app(p)->web_) webkit_web_view_execute_editing_command(app(p)->web_, orden);
  }

  static void acerca(GSimpleAction*, GVariant*, gpointer p) {
    gtk_show_about_dialog(app(p)->ventana_, "program-name", "Orvesta", "version", ORVESTA_VERSION,
                          "logo-icon-name", "com.kavrel.Orvesta", "title", "Acerca de Orvesta",
                          nullptr);
  }
  static void ocultar(GSimpleAction*, GVariant*, gpointer p) { app(p)->ocultaVentana(); }
  static void salir(GSimpleAction*, GVariant*, gpointer p) { app(p)->salir(); }
  static void deshacer(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_UNDO);
  }
  static void rehacer(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_REDO);
  }
  static void cortar(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_CUT);
  }
  static void copiar(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_COPY);
  }
  static void pegar(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_PASTE);
  }
  static void todo(GSimpleAction*, GVariant*, gpointer p) {
    edita(p, WEBKIT_EDITING_COMMAND_SELECT_ALL);
  }
  static void cerrar(GSimpleAction*, GVariant*, gpointer p) { app(p)->ocultaVentana(); }
  static void minimizar(GSimpleAction*, GVariant*, gpointer p) {
    gtk_window_iconify(app(p)->ventana_);
  }
  static void completa(GSimpleAction*, GVariant*, gpointer p) { app(p)->pantallaCompleta(); }
};

namespace {

struct Orden {
  const char* titulo;  // nullptr: a separator
  const char* accion;
  const char* teclas[3];
};

// A top-level item with no title of its own, holding a submenu of that title.
void sub(GMenu* principal, const char* titulo, std::initializer_list<Orden> entradas) {
  Objeto<GMenu> submenu = toma(g_menu_new());
  Objeto<GMenu> seccion = toma(g_menu_new());
  for (const Orden& e : entradas) {
    if (!e.titulo) {
      g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(seccion.get()));
      seccion = toma(g_menu_new());
      continue;
    }
    Objeto<GMenuItem> item = toma(g_menu_item_new(e.titulo, e.accion));
    // What a desktop showing the menu itself reads as the item's key.
    if (e.teclas[0]) g_menu_item_set_attribute(item.get(), "accel", "s", e.teclas[0]);
    g_menu_append_item(seccion.get(), item.get());
  }
  g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(seccion.get()));
  g_menu_append_submenu(principal, titulo, G_MENU_MODEL(submenu.get()));
}

}  // namespace

void App::menu() {
  static const GActionEntry kAcciones[] = {
      {"acerca", &App::Acciones::acerca, nullptr, nullptr, nullptr, {}},
      {"ocultar", &App::Acciones::ocultar, nullptr, nullptr, nullptr, {}},
      {"salir", &App::Acciones::salir, nullptr, nullptr, nullptr, {}},
      {"deshacer", &App::Acciones::deshacer, nullptr, nullptr, nullptr, {}},
      {"rehacer", &App::Acciones::rehacer, nullptr, nullptr, nullptr, {}},
      {"cortar", &App::Acciones::cortar, nullptr, nullptr, nullptr, {}},
      {"copiar", &App::Acciones::copiar, nullptr, nullptr, nullptr, {}},
      {"pegar", &App::Acciones::pegar, nullptr, nullptr, nullptr, {}},
      {"seleccionar-todo", &App::Acciones::todo, nullptr, nullptr, nullptr, {}},
      {"cerrar", &App::Acciones::cerrar, nullptr, nullptr, nullptr, {}},
      {"minimizar", &App::Acciones::minimizar, nullptr, nullptr, nullptr, {}},
      {"pantalla-completa", &App::Acciones::completa, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app_.get()), kAcciones, G_N_ELEMENTS(kAcciones),
                                  this);

  const std::initializer_list<Orden> orvesta = {
      {"Acerca de Orvesta", "app.acerca", {}},
      {},
      {"Ocultar Orvesta", "app.ocultar", {"<Primary>h"}},
      {"Salir de Orvesta", "app.salir", {"<Primary>q"}},
  };
  const std::initializer_list<Orden> edicion = {
      {"Deshacer", "app.deshacer", {"<Primary>z"}},
      {"Rehacer", "app.rehacer", {"<Primary><Shift>z"}},
      {},
      {"Cortar", "app.cortar", {"<Primary>x"}},
      {"Copiar", "app.copiar", {"<Primary>c"}},
      {"Pegar", "app.pegar", {"<Primary>v"}},
      {"Seleccionar todo", "app.seleccionar-todo", {"<Primary>a"}},
  };
  const std::initializer_list<Orden> ventanaMenu = {
      {"Cerrar", "app.cerrar", {"<Primary>w"}},
      {"Minimizar", "app.minimizar", {"<Primary>m"}},
      {"Pantalla completa", "app.pantalla-completa", {"<Primary>f", "F11"}},
  };

  Objeto<GMenu> principal = toma(g_menu_new());
  sub(principal.get(), "Orvesta", orvesta);
  sub(principal.get(), "Edición", edicion);
  sub(principal.get(), "Ventana", ventanaMenu);
  for (const auto* lista : {&orvesta, &edicion, &ventanaMenu}) {
    for (const Orden& e : *lista) {
      if (e.titulo && e.teclas[0])
        gtk_application_set_accels_for_action(app_.get(), e.accion, e.teclas);
    }
  }
  gtk_application_set_menubar(app_.get(), G_MENU_MODEL(principal.get()));
}

}  // namespace orvesta
