// Quick capture and deep links: the hot key, the selected text, the "orvesta" links and the
// calendar mirror's arrival. Every route ends in ir().
#include <system_error>

#include "app/app.h"
#include "app/apunte.h"
#include "app/enlace.h"
#include "platform/desktop/seleccion.h"
#include "platform/files/archivo.h"
#include "store/datos.h"

namespace orvesta {
namespace {

constexpr char kEsquema[] = "orvesta";
constexpr char kAccionApunta[] = "apunta";

}  // namespace

struct App::Captura {
  // `orvesta --apunta-seleccion`: the selection is read here, in the launching process, and
  // handed to the running instance (or to this one, when none runs yet).
  static gint opciones(GApplication* app, GVariantDict* opciones, gpointer) {
    if (!g_variant_dict_contains(opciones, "apunta-seleccion")) return -1;
    if (!gtk_init_check(nullptr, nullptr)) {
      g_printerr("Orvesta: no hay pantalla de la que leer la selección\n");
      return 1;
    }
    // Cut here already: the page takes no more, and a huge selection need not cross the bus.
    const std::string texto = recortaApunte(textoSeleccionado());
    if (texto.empty()) return 0;  // nothing selected: nothing happens
    Error error;
    if (!g_application_register(app, nullptr, fuera(error))) {
      g_printerr("Orvesta: %s\n", error->message);
      return 1;
    }
    g_action_group_activate_action(G_ACTION_GROUP(app), kAccionApunta,
                                   g_variant_new_string(texto.c_str()));
    return g_application_get_is_remote(app) ? 0 : -1;
  }

  static void apuntaAccion(GSimpleAction*, GVariant* texto, gpointer yo) {
    g_debug("apunta: selección");
    gsize largo = 0;
    const char* t = g_variant_get_string(texto, &largo);
    static_cast<App*>(yo)->apunta(std::string_view(t, largo));
  }

  // Links, from a second launch, xdg-open or a browser. Only the first one counts.
  static void abreEnlaces(GApplication* aplicacion, GFile** archivos, gint n, const gchar*,
                          gpointer yo) {
    auto* app = static_cast<App*>(yo);
    // Started by a link: the window shows as it does for a plain start.
    if (!app->lanzado_) App::alActivar(aplicacion, yo);
    if (n < 1) return;
    Propio<> uri(g_file_get_uri(archivos[0]));
    if (!uri) return;
    const char* esquema = g_uri_peek_scheme(uri.get());
    if (!esquema || !g_str_equal(esquema, kEsquema)) return;  // not one of our links
    const auto enlace = leeEnlace(uri.get());
    if (!enlace) return;
    g_debug("enlace: %s", enlace->tipo == Enlace::Tipo::apunta ? "apunta" : "ir");
    if (enlace->tipo == Enlace::Tipo::apunta)
      app->apunta(enlace->valor);
    else
      app->ir(enlace->valor);
  }
};

void App::preparaCaptura() {
  GApplication* app = G_APPLICATION(app_.get());
  g_application_set_flags(
      app, GApplicationFlags(g_application_get_flags(app) | G_APPLICATION_HANDLES_OPEN));
  static const GOptionEntry kOpciones[] = {
      {"apunta-seleccion", 0, 0, G_OPTION_ARG_NONE, nullptr,
       "Apunta el texto seleccionado (la selección primaria, si no el portapapeles)", nullptr},
      {}};
  g_application_add_main_option_entries(app, kOpciones);
  // After the shell's own handler, which lets other options through.
  g_signal_connect(app, "handle-local-options", G_CALLBACK(&App::Captura::opciones), this);
  g_signal_connect(app, "open", G_CALLBACK(&App::Captura::abreEnlaces), this);
}

void App::apunta(std::string_view texto) {
  porApuntar_ = recortaApunte(texto);
  ir("captura");
}

void App::atajo() {
  tecla_ = Atajo::registra([this](guint32 tiempo) {
    g_debug("atajo: pulsado");
    // The press's own time lets the window manager give us the focus.
    principal_.ponActivacion("", tiempo);
    porApuntar_.clear();
    ir("captura");
  });
  g_debug("atajo: %s", tecla_->via() == Atajo::Via::x11 ? "x11" : "portal o ninguno");
}

// This desktop has no Services menu: the selection arrives through this action, from
// `orvesta --apunta-seleccion` (and the desktop file's action of the same name).
void App::servicios() {
  Objeto<GSimpleAction> accion(g_simple_action_new(kAccionApunta, G_VARIANT_TYPE_STRING));
  g_signal_connect(accion.get(), "activate", G_CALLBACK(&App::Captura::apuntaAccion), this);
  g_action_map_add_action(G_ACTION_MAP(app_.get()), G_ACTION(accion.get()));
}

void App::deApple(const std::string& j) {
  // Housekeeping: the folder is not created for it, and a failed write changes nothing.
  try {
    archivo::escribeAtomico(Datos::apple(), j);
  } catch (const std::system_error&) {
  }
  if (lista_) llama("deApple(JSON.parse(j))", {{"j", j}});
  recargaWidgets();
  titulo();
}

}  // namespace orvesta
