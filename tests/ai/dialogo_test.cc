// The key dialog on a real display (Xvfb), typed into and clicked with xdotool.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/ia.h"
#include "platform/window/pide_clave_gtk.h"
#include "tests/ai/proveedor.h"
#include "tests/fakes/llavero.h"

// Last: X11's macros would break the headers above.
#include <gdk/gdkx.h>

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::hasta;

const std::string kClaude = "sk-ant-api03-Zq8Yx7Wv6Ut5Sr4Qp3On2Ml1Kj0";

bool corre(std::vector<std::string> argv, const std::string& entrada = "") {
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  if (entrada.empty()) {
    gint estado = -1;
    return g_spawn_sync(nullptr, a.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                        nullptr, &estado, nullptr) &&
           g_spawn_check_wait_status(estado, nullptr);
  }
  // Input through a pipe: xclip stays behind serving the selection, so it is not waited for.
  GPid pid;
  gint fd = -1;
  if (!g_spawn_async_with_pipes(nullptr, a.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                &pid, &fd, nullptr, nullptr, nullptr))
    return false;
  const bool bien =
      ::write(fd, entrada.data(), entrada.size()) == static_cast<ssize_t>(entrada.size());
  ::close(fd);
  g_spawn_close_pid(pid);
  return bien;
}

std::string xid(GtkWidget* w) {
  return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(w)));
}

class Dialogo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "sin pantalla";
    principal = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(principal), "principal");
    g_object_ref_sink(principal);
    pide = std::make_unique<PideClaveGtk>([this] { return GTK_WINDOW(principal); });
    OpcionesIA o;
    o.casas = casasEn(servidor.origen());
    ia = std::make_unique<IA>(llavero, *pide, std::move(o));
  }
  void TearDown() override {
    ia.reset();
    pide.reset();
    if (principal) {
      gtk_widget_destroy(principal);
      g_object_unref(principal);
    }
  }

  // Opens the dialog through `conecta`, waiting until it is on screen with the focus.
  GtkWidget* abre(const char* proveedor) {
    ia->conecta(proveedor, [this](Json j) { respuestas.push_back(std::move(j)); });
    GtkWidget* d = pide->abierto();
    if (!d || !hasta([&] { return gtk_widget_get_mapped(d); })) return nullptr;
    corre({"xdotool", "windowfocus", "--sync", xid(d)});
    hasta([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(d)); }, 3s);
    return d;
  }
  GtkWidget* campo(GtkWidget* d) { return gtk_window_get_focus(GTK_WINDOW(d)); }
  bool unaRespuesta() {
    const bool llego = hasta([&] { return !respuestas.empty(); });
    prueba::unRato(300ms);
    return llego && respuestas.size() == 1;
  }

  GtkWidget* principal = nullptr;
  prueba::Proveedor servidor;
  LlaveroFalso llavero;
  std::unique_ptr<PideClaveGtk> pide;
  std::unique_ptr<IA> ia;
  std::vector<Json> respuestas;
};

TEST_F(Dialogo, UnaClavePegadaConSaltoDeLineaLlegaLimpia) {
  ASSERT_FALSE(gtk_widget_get_visible(principal));
  GtkWidget* d = abre("claude");
  ASSERT_TRUE(d);
  // The hidden main window came up first, and the dialog sits on it.
  EXPECT_TRUE(gtk_widget_get_visible(principal));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(principal));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
  Propio<> texto, secundario;
  g_object_get(d, "text", &texto, "secondary-text", &secundario, nullptr);
  EXPECT_STREQ(texto.get(), "Pega tu clave de Claude");
  EXPECT_STREQ(secundario.get(),
               "Se guarda en el llavero de este equipo y solo se envía a Anthropic.");
  GtkWidget* entrada = campo(d);
  ASSERT_TRUE(entrada && GTK_IS_ENTRY(entrada));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entrada)));
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(entrada)), "sk-ant-…");
  int ancho = 0, alto = 0;
  gtk_widget_get_size_request(entrada, &ancho, &alto);
  EXPECT_EQ(ancho, 300);
  EXPECT_EQ(alto, 24);
  GtkWidget* conectar = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(conectar);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(conectar)), "Conectar");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(
                   gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL))),
               "Cancelar");

  // Pasted with its line break, then Return: the default button.
  ASSERT_TRUE(corre({"xclip", "-selection", "clipboard"}, kClaude + "\n"));
  prueba::unRato(200ms);
  corre({"xdotool", "key", "--clearmodifiers", "ctrl+v"});
  ASSERT_TRUE(hasta([&] {
    return std::string(gtk_entry_get_text(GTK_ENTRY(entrada))).size() >= kClaude.size();
  }));
  corre({"xdotool", "key", "Return"});
  ASSERT_TRUE(unaRespuesta());
  EXPECT_EQ(respuestas[0], (Json{{"ok", true}}));
  EXPECT_EQ(pide->abierto(), nullptr);
  ASSERT_EQ(servidor.recibidas.size(), 1u);
  EXPECT_EQ(servidor.recibidas[0].cabeceras.at("x-api-key"), kClaude);
  EXPECT_EQ(ia->clave("claude"), kClaude);
}

TEST_F(Dialogo, CancelarContestaElDiccionarioVacio) {
  GtkWidget* d = abre("gemini");
  ASSERT_TRUE(d);
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(campo(d))), "Tu clave");
  corre({"xdotool", "type", "--delay", "5", "AIzaSyQ1w2E3r4T5y6U7i8O9p0AsDfGh"});
  GtkWidget* cancelar = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  GtkAllocation a;
  gtk_widget_get_allocation(cancelar, &a);
  gint x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(cancelar), &x, &y);
  corre({"xdotool", "mousemove", "--sync", std::to_string(x + a.x + a.width / 2),
         std::to_string(y + a.y + a.height / 2), "click", "1"});
  ASSERT_TRUE(unaRespuesta());
  EXPECT_EQ(respuestas[0], Json::object());
  EXPECT_TRUE(servidor.recibidas.empty());
  EXPECT_TRUE(llavero.items.empty());
}

TEST_F(Dialogo, CerrarLaVentanaContestaUnaVez) {
  ASSERT_TRUE(abre("openai"));
  corre({"xdotool", "key", "Escape"});
  ASSERT_TRUE(unaRespuesta());
  EXPECT_EQ(respuestas[0], Json::object());

  // A second request while one is open: the first answers as cancelled, once.
  respuestas.clear();
  ASSERT_TRUE(abre("openai"));
  GtkWidget* segundo = abre("claude");
  ASSERT_TRUE(segundo);
  ASSERT_TRUE(unaRespuesta());
  EXPECT_EQ(respuestas[0], Json::object());
  EXPECT_EQ(pide->abierto(), segundo);
  corre({"xdotool", "key", "Escape"});
  ASSERT_TRUE(hasta([&] { return respuestas.size() == 2; }));
  EXPECT_EQ(respuestas[1], Json::object());

  // The main window going away while the dialog is open.
  respuestas.clear();
  ASSERT_TRUE(abre("openrouter"));
  gtk_widget_destroy(principal);
  g_object_unref(std::exchange(principal, nullptr));
  ASSERT_TRUE(unaRespuesta());
  EXPECT_EQ(respuestas[0], Json::object());

  // And the program ending with it open.
  respuestas.clear();
  pide->pide({"m", "e", "p"}, [this](std::optional<std::string> t) {
    respuestas.push_back(t ? Json(*t) : Json::object());
  });
  ia.reset();
  pide.reset();
  EXPECT_EQ(respuestas, std::vector<Json>{Json::object()});
  EXPECT_TRUE(servidor.recibidas.empty());
}

}  // namespace
}  // namespace orvesta
