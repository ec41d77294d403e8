/*
 * Opens real GTK choosers through PanelesGtk and answers them from the test, checking how each
 * dialog is set up and what reaches the callback. A request goes to guarda, carpeta or abre with a
 * callback that records the answer; the test then runs the main loop until the dialog shows,
 * inspects it, responds, and runs the loop again until the answer arrives. An empty optional means
 * that nothing was chosen. Closing the panels or the application with a dialog open must also
 * produce that answer, once per request.
 */
#include "platform/window/paneles_gtk.h"

#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/copias_ordenes.h"
#include "platform/glib/gobjeto.h"
#include "tests/archivos/comun.h"
#include "tests/comun/carpeta_temporal.h"

// GTK's own chooser (no portal), in this process: the test looks at the dialog it shows and
// answers it as a user would.
namespace orvesta {
namespace {
namespace fs = std::filesystem;

using Respuestas = std::vector<std::optional<fs::path>>;

// Polls without blocking, so the condition is tried again even when no event arrives. After ten
// seconds it returns without saying so; callers have to check afterwards that what they waited for
// happened.
void gira(const std::function<bool()>& hasta) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!hasta() && std::chrono::steady_clock::now() < fin)
    g_main_context_iteration(nullptr, FALSE);
}

// The chooser dialog on screen, if any.
GtkFileChooserDialog* dialogo() {
  GtkFileChooserDialog* hallado = nullptr;
  GList* todas = gtk_window_list_toplevels();
  for (GList* l = todas; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      hallado = GTK_FILE_CHOOSER_DIALOG(l->data);
  // Frees the list alone; the windows in it are not owned by the caller.
  g_list_free(todas);
  return hallado;
}

std::string etiquetaAceptar(GtkFileChooserDialog* d) {
  GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  return b && GTK_IS_BUTTON(b) ? gtk_button_get_label(GTK_BUTTON(b)) : "";
}

// The destructor's order matters. Resetting paneles answers the requests still open, and those
// callbacks write to respuestas, which is declared later and would otherwise be destroyed first.
// The parent window goes last, once the loop has let the dialogs disappear.
class PanelesReales : public ::testing::Test {
 protected:
  PanelesReales() {
    ventana = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_show(GTK_WIDGET(ventana));
    paneles.emplace(nullptr, [this] { return ventana; });
  }
  ~PanelesReales() override {
    paneles.reset();
    gira([] { return dialogo() == nullptr; });
    gtk_widget_destroy(GTK_WIDGET(ventana));
  }
  // Answers are appended rather than overwritten, so a callback that ran twice would show up as an
  // extra entry.
  Paneles::Fin anota() {
    return [this](std::optional<fs::path> p) { respuestas.push_back(std::move(p)); };
  }
  // Returns null if no dialog shows in time, hence the ASSERT_TRUE that follows its calls.
  GtkFileChooserDialog* espera() {
    GtkFileChooserDialog* d = nullptr;
    gira([&] { return (d = dialogo()) != nullptr; });
    return d;
  }

  prueba::CarpetaTemporal tmp;
  GtkWindow* ventana;
  std::optional<PanelesGtk> paneles;
  Respuestas respuestas;
};

TEST_F(PanelesReales, GuardarModalALaVentanaConElNombrePropuesto) {
  PedidoPanel p;
  p.nombre = "orvesta.json";
  p.inicio = tmp.ruta();
  paneles->guarda(p, anota());
  GtkFileChooserDialog* d = espera();
  ASSERT_TRUE(d);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), ventana);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d)), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(d)));
  // The chooser loads its folder asynchronously, so the test waits until it reports the requested
  // one before accepting; the expected answer is that folder joined with the proposed name.
  gira([&] {
    gchar* c = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
    const bool listo = c && tmp.ruta() == c;
    g_free(c);
    return listo;
  });
  EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d)), "orvesta.json");
  // Opening the panel must not answer by itself; the answer belongs to the user's response.
  EXPECT_TRUE(respuestas.empty());

  // Sends the response that the accept button would. No file of that name exists in the new
  // folder, so no question about overwriting gets in the way.
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  gira([&] { return !respuestas.empty(); });
  ASSERT_EQ(respuestas.size(), 1u);
  EXPECT_EQ(respuestas[0], tmp.ruta() / "orvesta.json");
}

TEST_F(PanelesReales, CarpetaConSuTituloYSuBoton) {
  PedidoPanel p;
  p.titulo = "Elige dónde guardas tus proyectos. Solo se pregunta una vez.";
  p.aceptar = "Guardar aquí";
  p.creaCarpetas = true;
  p.inicio = tmp.ruta();
  paneles->carpeta(p, anota());
  GtkFileChooserDialog* d = espera();
  ASSERT_TRUE(d);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), p.titulo.c_str());
  EXPECT_EQ(etiquetaAceptar(d), "Guardar aquí");
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d)),
            GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_TRUE(gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(d)));
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  gira([&] { return !respuestas.empty(); });
  EXPECT_EQ(respuestas, Respuestas{std::nullopt});
}

TEST_F(PanelesReales, AbrirSoloJsonYSolaSiLaVentanaEstaOculta) {
  // The fixture shows the window, so it is hidden here: a dialog tied to a hidden parent is what
  // this case rules out.
  gtk_widget_hide(GTK_WIDGET(ventana));
  PedidoPanel p;
  p.tipo = "application/json";
  paneles->abre(p, anota());
  GtkFileChooserDialog* d = espera();
  ASSERT_TRUE(d);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nullptr);
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(d)), GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d));
  ASSERT_TRUE(f);
  // Asks the filter about an invented file, with no need for one on disk. The flags in contains
  // tell GTK which fields are filled in; a rule that needs a field not flagged there is passed
  // over.
  auto pasa = [f](const char* nombre, const char* tipo) {
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
    info.display_name = nombre;
    info.mime_type = tipo;
    return gtk_file_filter_filter(f, &info);
  };
  EXPECT_TRUE(pasa("datos.json", "application/json"));
  EXPECT_TRUE(pasa("DATOS.JSON", "application/octet-stream"));  // no MIME database needed
  EXPECT_FALSE(pasa("foto.jpg", "image/jpeg"));
  // The close is carried out from the main loop, so the answer, the same as for a cancel, is there
  // only after it has run.
  gtk_window_close(GTK_WINDOW(d));  // as the window manager closes it
  gira([&] { return !respuestas.empty(); });
  EXPECT_EQ(respuestas, Respuestas{std::nullopt});
}

// "importa" asking for a calendar, in the real chooser: calendars pass its filter, data files
// do not, and the chosen one comes back as text.
TEST_F(PanelesReales, ImportarUnCalendario) {
  Despacho despacho;
  ponOrdenesDeCopias(despacho, *paneles, tmp.ruta() / "datos");
  fs::create_directories(tmp.ruta() / "datos" / "copias");
  // The line ends are CRLF, and the comparison at the end requires them to come back untouched.
  const std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
  prueba::escribeArchivo(tmp.ruta() / "agenda.ics", ics);
  prueba::Buzon buzon;
  // The order cannot be answered at once because it waits for the user, so the answer is collected
  // in the mailbox when the panel finishes.
  buzon.envia(despacho, {{"que", "importa"}, {"tipo", "calendario"}});
  GtkFileChooserDialog* d = espera();
  ASSERT_TRUE(d);
  GtkFileFilter* f = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d));
  ASSERT_TRUE(f);
  auto pasa = [f](const char* nombre, const char* tipo) {
    GtkFileFilterInfo info{};
    info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
    info.display_name = nombre;
    info.mime_type = tipo;
    return gtk_file_filter_filter(f, &info);
  };
  EXPECT_STREQ(gtk_file_filter_get_name(f), "ICS");
  EXPECT_TRUE(pasa("agenda.ics", "text/calendar"));
  // A calendar the system does not know as one is still picked by its name.
  EXPECT_TRUE(pasa("Agenda.ICS", "application/octet-stream"));
  EXPECT_FALSE(pasa("datos.json", "application/json"));
  ASSERT_TRUE(
      gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(d), (tmp.ruta() / "agenda.ics").c_str()));
  // Selecting a file also takes effect later, once its folder is loaded. Accepting before the
  // chooser reports the file could answer with nothing selected.
  gira([&] {
    Propio<char> elegido(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
    return elegido && tmp.ruta() / "agenda.ics" == elegido.get();
  });
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  gira([&] { return buzon.size() > 0; });
  ASSERT_EQ(buzon.size(), 1u);
  // The text of the calendar comes back under the key "json" too, although it is not JSON.
  EXPECT_EQ(buzon[0], prueba::valor({{"json", ics}}));
}

TEST_F(PanelesReales, LosQueQuedanAbiertosSeContestanUnaVez) {
  paneles->abre({}, anota());
  paneles->guarda({}, anota());
  ASSERT_TRUE(espera());
  // The two answers are checked right after the reset and before the loop runs again, so they have
  // to be given during the destruction. The count is checked once more after the loop to catch a
  // late second answer.
  paneles.reset();
  EXPECT_EQ(respuestas, (Respuestas{std::nullopt, std::nullopt}));
  gira([] { return dialogo() == nullptr; });
  EXPECT_EQ(dialogo(), nullptr);
  EXPECT_EQ(respuestas.size(), 2u);
}

// Quitting while a panel is open: its answer comes with the shutdown, before the process ends.
TEST(PanelesAlSalir, ElCierreContesta) {
  Objeto<GtkApplication> app =
      toma(gtk_application_new("com.kavrel.Orvesta.PruebaPaneles", G_APPLICATION_NON_UNIQUE));
  Respuestas respuestas;
  // This panel has an application and no parent window, the reverse of the fixture, so that it can
  // learn of the shutdown from the application.
  PanelesGtk paneles(G_APPLICATION(app.get()), [] { return nullptr; });
  // GLib callbacks are plain functions with one data pointer, so what they need travels in this
  // struct. It lives on the stack, which is enough because g_application_run returns before the
  // test ends.
  struct Estado {
    PanelesGtk* paneles;
    Respuestas* respuestas;
    GtkApplication* app;
  } estado{&paneles, &respuestas, app.get()};
  g_signal_connect(app.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer p) {
                     auto* e = static_cast<Estado*>(p);
                     GtkWidget* w = gtk_application_window_new(e->app);
                     gtk_widget_show(w);
                     e->paneles->carpeta({}, [e](std::optional<fs::path> r) {
                       e->respuestas->push_back(std::move(r));
                     });
                     g_timeout_add(
                         200,
                         +[](gpointer a) {
                           // Quits about 200 ms after activation, with the folder panel still
                           // unanswered; returning G_SOURCE_REMOVE keeps the timer from firing
                           // again.
                           g_application_quit(G_APPLICATION(a));
                           return G_SOURCE_REMOVE;
                         },
                         e->app);
                   }),
                   &estado);
  char nombre[] = "prueba";
  char* argv[] = {nombre, nullptr};
  EXPECT_EQ(g_application_run(G_APPLICATION(app.get()), 1, argv), 0);
  // paneles is still alive here and the loop is not run again, so the answer must have come during
  // g_application_run and not from the destructor.
  EXPECT_EQ(respuestas, Respuestas{std::nullopt});
}

}  // namespace
}  // namespace orvesta

// The order counts: the temporary home and the environment are set before GTK starts, and
// GoogleTest takes its own flags out of argv before GTK reads it. With GTK_USE_PORTAL unset, GTK
// shows its own dialog in this process, where dialogo() can find it. Without a display the program
// returns 1, so the run counts as failed rather than skipped.
int main(int argc, char** argv) {
  orvesta::prueba::CarpetaTemporal casa;
  orvesta::prueba::apartaCasa(casa.ruta());
  ::testing::InitGoogleTest(&argc, argv);
  ::g_unsetenv("GTK_USE_PORTAL");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
