#include "app/app.h"

#include "menubar/por_omision.h"

#include <sys/stat.h>

#include <chrono>
#include <system_error>

#include "bridge/datos_ordenes.h"
#include "bridge/ia_ordenes.h"
#include "bridge/pdf_ordenes.h"
#include "platform/archivo.h"
#include "render/imprenta.h"
#include "store/datos.h"
#include "store/recursos.h"

namespace orvesta {
using namespace std::chrono_literals;

namespace {
constexpr char kId[] = "com.kavrel.Orvesta";
constexpr auto kDemoraRefresco = 600ms;
}  // namespace

App::App()
    : almacen([this] { refresca(); }),
      app_(toma(gtk_application_new(kId, G_APPLICATION_DEFAULT_FLAGS))) {
  ponOrdenesDeDatos(despacho, almacen);
  archivos_ =
      std::make_unique<Archivos>(despacho, G_APPLICATION(app_.get()), [this] { return ventana; });
  ponOrdenesDeIA(despacho, ia);
  ponOrdenDePdf(
      despacho,
      [](const std::string& html, FinDibujo fin) -> std::shared_ptr<void> {
        return std::make_shared<Imprenta>(html, std::move(fin));
      },
      archivos_->paneles, archivos_->escritorio);
  static const GOptionEntry kOpciones[] = {
      {"inicio-sesion", 0, 0, G_OPTION_ARG_NONE, nullptr,
       "Arranque al iniciar la sesión: todo en marcha, la ventana oculta", nullptr},
      {}};
  g_application_add_main_option_entries(G_APPLICATION(app_.get()), kOpciones);
  g_signal_connect(app_.get(), "handle-local-options", G_CALLBACK(&App::opcionesLocales), this);
  g_signal_connect(app_.get(), "startup", G_CALLBACK(&App::alArrancar), this);
  g_signal_connect(app_.get(), "activate", G_CALLBACK(&App::alActivar), this);
  g_signal_connect(app_.get(), "shutdown", G_CALLBACK(&App::alTerminar), this);
  preparaCaptura();
}

App::~App() = default;

int App::corre(int argc, char** argv) {
  return g_application_run(G_APPLICATION(app_.get()), argc, argv);
}

gint App::opcionesLocales(GApplication* app, GVariantDict* opciones, gpointer yo) {
  if (!g_variant_dict_contains(opciones, "inicio-sesion")) return -1;
  Error error;
  if (!g_application_register(app, nullptr, fuera(error))) {
    g_printerr("Orvesta: %s\n", error->message);
    return 1;
  }
  // A login launch while Orvesta already runs changes nothing: the window stays as it is.
  if (g_application_get_is_remote(app)) return 0;
  static_cast<App*>(yo)->inicioSesion_ = true;
  return -1;
}

void App::alArrancar(GApplication*, gpointer yo) { static_cast<App*>(yo)->lanza(); }

void App::alActivar(GApplication*, gpointer yo) {
  auto* app = static_cast<App*>(yo);
  const bool primera = !app->lanzado_;
  app->lanzado_ = true;
  if (primera && app->inicioSesion_) return;
  app->abre();
}

void App::alTerminar(GApplication*, gpointer yo) { static_cast<App*>(yo)->guardaMarco(); }

// The folder holding hicolor/, where the status item's symbolic icon is: installed beside the
// resources, or the source tree's for runs from the build tree.
std::filesystem::path temaIconos() {
  const auto instalado = recursos().parent_path() / "icons";
  if (std::filesystem::exists(instalado / "hicolor/scalable/apps/com.kavrel.Orvesta-symbolic.svg"))
    return instalado;
  return ORVESTA_ICONOS_FUENTE;
}

// The launch, in its fixed order.
void App::lanza() {
  Datos::muda();
  menu();
  creaWeb();
  creaVentana();
  cargaPagina();
  iconoBarra();
  centroDeAvisos();
  preparaCarpeta();
  vigila();
  refresca();
  registraClics();
  ponReloj();
  atajo();
  servicios();
  arrancaCalendario();
  // Lives in the background (status item, reminders) with the window hidden.
  g_application_hold(G_APPLICATION(app_.get()));
}

void App::preparaCarpeta() {
  const auto& carpeta = Datos::carpeta();
  try {
    archivo::creaCarpetas(carpeta);
  } catch (const std::system_error&) {
  }
  ::chmod(carpeta.c_str(), 0700);
  try {
    archivo::limpiaTemporales(carpeta);
  } catch (const std::system_error&) {
  }
}

std::filesystem::path paginaWeb() {
  std::error_code ec;
  // A relative resources folder is taken from where the program was started.
  return (std::filesystem::absolute(recursos(), ec) / "web" / "index.html").lexically_normal();
}

void App::cargaPagina() {
  const auto pagina = paginaWeb();
  Propio<> uri(g_filename_to_uri(pagina.c_str(), nullptr, nullptr));
  if (uri) webkit_web_view_load_uri(web, uri.get());
}

void App::abre() {
  if (!ventana) return;
  gtk_window_present(ventana);
}

void App::salir() {
  guardaMarco();
  g_application_quit(G_APPLICATION(app_.get()));
}

// The watcher and the change check.
void App::vigila() {
  auto v = std::make_unique<Vigia>(Datos::carpeta(), [this] { cambio(); });
  if (v->activo()) vigia_ = std::move(v);
}

void App::cambio() {
  std::string texto;
  try {
    texto = Datos::lee();
  } catch (const std::system_error&) {
    return;
  }
  if (texto == almacen.ultimo()) return;  // our own store, or not about the data file
  if (!rev(texto)) return;                // not finished yet: a later event brings the whole file
  almacen.ponUltimo(texto);
  if (lista) llama("externo(j)", {{"j", texto}});
  refresca();
}

void App::refresca() {
  recarga_.pide(kDemoraRefresco, [this] { refresco(); });
}

void App::refresco() {
  g_debug("refresco");
  recargaWidgets();
  titulo();
  avisos();
  copiaCalendario();
}

void App::ir(const std::string& v) {
  abre();
  if (!lista) {
    pendiente = v;
    return;
  }
  const std::string t = std::exchange(porApuntar, {});
  const char* funcion = v == "captura" ? "capturar(t)" : v == "chat" ? "chatear()" : "ir(v)";
  llama(funcion, {{"v", v}, {"t", t}});
}

void App::llama(const char* funcion, std::initializer_list<Argumento> argumentos) {
  if (web) llamaPagina(web, funcion, argumentos);
}

void App::registraClics() {
  // The web view takes the presses, so they are looked at on their way to it.
  g_signal_connect(web, "button-press-event", G_CALLBACK(&App::pulsado), this);
}

gboolean App::pulsado(GtkWidget*, GdkEventButton* e, gpointer yo) {
  if (e->type == GDK_BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY)
    static_cast<App*>(yo)->clic.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(e)));
  return FALSE;
}

void App::ponReloj() {
  // Whole seconds let GLib batch this wake-up with others, which is the tolerance asked for.
  g_timeout_add_seconds(
      60,
      +[](gpointer yo) -> gboolean {
        static_cast<App*>(yo)->titulo();
        return G_SOURCE_CONTINUE;
      },
      this);
}

// Subsystems still to come.
void App::iconoBarra() {
  barra = std::make_unique<Barra>(
      accionesBarra([this](const std::string& v) { ir(v); }, [this] { salir(); }), temaIconos());
}

void App::centroDeAvisos() {
  avisos_ = std::make_unique<Avisos>(accionesAvisos([this](const std::string& v) { ir(v); }));
}

void App::arrancaCalendario() {}
void App::leeCalendario() {}
void App::recargaWidgets() {}
void App::titulo() {
  if (barra) barra->titulo();
}

void App::avisos() {
  if (avisos_) avisos_->avisos();
}
void App::copiaCalendario() {}

}  // namespace orvesta
