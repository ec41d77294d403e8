// The main menu: the application, editing (handed to the page) and the window, with the
// Ctrl shortcuts of every desktop here.
#include "app/menu.h"

#include <utility>

#include "platform/glib/gobjeto.h"

namespace orvesta {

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

Menu::Menu(GtkApplication* app, Acciones acciones) : acciones_(std::move(acciones)) {
  static const GActionEntry kAcciones[] = {
      {"acerca", &Menu::acerca, nullptr, nullptr, nullptr, {}},
      {"ocultar", &Menu::ocultar, nullptr, nullptr, nullptr, {}},
      {"salir", &Menu::salir, nullptr, nullptr, nullptr, {}},
      {"deshacer", &Menu::deshacer, nullptr, nullptr, nullptr, {}},
      {"rehacer", &Menu::rehacer, nullptr, nullptr, nullptr, {}},
      {"cortar", &Menu::cortar, nullptr, nullptr, nullptr, {}},
      {"copiar", &Menu::copiar, nullptr, nullptr, nullptr, {}},
      {"pegar", &Menu::pegar, nullptr, nullptr, nullptr, {}},
      {"seleccionar-todo", &Menu::todo, nullptr, nullptr, nullptr, {}},
      {"cerrar", &Menu::cerrar, nullptr, nullptr, nullptr, {}},
      {"minimizar", &Menu::minimizar, nullptr, nullptr, nullptr, {}},
      {"pantalla-completa", &Menu::completa, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app), kAcciones, G_N_ELEMENTS(kAcciones), this);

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
      if (e.titulo && e.teclas[0]) gtk_application_set_accels_for_action(app, e.accion, e.teclas);
    }
  }
  gtk_application_set_menubar(app, G_MENU_MODEL(principal.get()));
}

void Menu::edita(const char* orden) {
  if (WebKitWebView* web = acciones_.web()) webkit_web_view_execute_editing_command(web, orden);
}

void Menu::acerca(GSimpleAction*, GVariant*, gpointer p) {
  gtk_show_about_dialog(de(p)->acciones_.ventana(), "program-name", "Orvesta", "version",
                        ORVESTA_VERSION, "logo-icon-name", "com.kavrel.Orvesta", "title",
                        "Acerca de Orvesta", nullptr);
}
void Menu::ocultar(GSimpleAction*, GVariant*, gpointer p) { de(p)->acciones_.oculta(); }
void Menu::salir(GSimpleAction*, GVariant*, gpointer p) { de(p)->acciones_.salir(); }
void Menu::deshacer(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_UNDO);
}
void Menu::rehacer(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_REDO);
}
void Menu::cortar(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_CUT);
}
void Menu::copiar(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_COPY);
}
void Menu::pegar(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_PASTE);
}
void Menu::todo(GSimpleAction*, GVariant*, gpointer p) {
  de(p)->edita(WEBKIT_EDITING_COMMAND_SELECT_ALL);
}
void Menu::cerrar(GSimpleAction*, GVariant*, gpointer p) { de(p)->acciones_.oculta(); }
void Menu::minimizar(GSimpleAction*, GVariant*, gpointer p) {
  gtk_window_iconify(de(p)->acciones_.ventana());
}
void Menu::completa(GSimpleAction*, GVariant*, gpointer p) { de(p)->acciones_.completa(); }

}  // namespace orvesta
