// The desktop's default handlers for real: GIO reads the test's own desktop files and
// defaults, and a recording handler writes down what it was started with. The file manager
// is a small service of the test's on the private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/escritorio_gio.h"
#include "platform/glib/gobjeto.h"
#include "tests/comun/aislado.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {

namespace fs = std::filesystem;

// A desktop where one program, "registro", is the default for everything asked here; each
// start appends its argument (or "-" for none) to `registro`.
struct Escritorio {
  fs::path raiz, registro;

  explicit Escritorio(const fs::path& r) : raiz(r), registro(r / "registro") {}

  // Writes the handler script, its desktop file and the defaults list, then points the XDG
  // variables at them. This has to run before anything in the process asks GLib for its
  // directories, because GLib keeps the values it finds the first time. That is why the tests run
  // it as the first of the two functions given to enHijo and use EscritorioGio only in the second.
  int prepara(bool conCalendario = true) const {
    const fs::path datos = raiz / "datos", config = raiz / "config";
    fs::create_directories(datos / "applications");
    fs::create_directories(config);
    const fs::path guion = raiz / "registro.sh";
    // `${1:--}` gives "-" when the first argument is missing or empty, so a start without a URI
    // still leaves a line to count. Appending lets several starts share one record, and the first
    // start creates the file.
    prueba::escribeArchivo(guion, "#!/bin/sh\necho \"${1:--}\" >> '" + registro.string() + "'\n");
    // The Exec line names the script directly, so it needs execute permission to be started at
    // all.
    fs::permissions(guion, fs::perms::owner_all);
    // `%u` stands for at most one URI and disappears when there is none; the script then sees no
    // first argument.
    prueba::escribeArchivo(
        datos / "applications/registro.desktop",
        "[Desktop Entry]\nType=Application\nName=Registro\nExec=" + guion.string() +
            " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/"
            "mailto;inode/directory;text/calendar;\n");
    std::string defecto =
        "[Default Applications]\nx-scheme-handler/https=registro.desktop\n"
        "x-scheme-handler/mailto=registro.desktop\ninode/directory=registro.desktop\n";
    // The scheme handlers and the folder type keep their defaults in either case; only the
    // calendar is optional.
    if (conCalendario) defecto += "text/calendar=registro.desktop\n";
    prueba::escribeArchivo(config / "mimeapps.list", defecto);
    // Leaving the calendar out of the defaults is not enough: GIO falls back to a program that
    // declares the type. The desktop file is therefore written again without text/calendar, and
    // without mailto as well.
    if (!conCalendario)
      prueba::escribeArchivo(
          datos / "applications/registro.desktop",
          "[Desktop Entry]\nType=Application\nName=Registro\nExec=" + guion.string() +
              " %u\nMimeType=x-scheme-handler/https;inode/directory;\n");
    ::setenv("XDG_DATA_HOME", datos.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", datos.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    return 0;
  }

  // The lines written so far, once there are `n` of them (a few seconds at most).
  std::vector<std::string> lineas(size_t n) const {
    std::vector<std::string> r;
    // At most 100 rounds of 50 ms, about five seconds. When time runs out the short list is
    // returned as it is, so callers must check the size themselves.
    for (int i = 0; i < 100; ++i) {
      // The whole file is read again each round; without clearing, earlier lines would be counted
      // twice. A record that does not exist yet simply gives no lines.
      r.clear();
      std::ifstream f(registro);
      for (std::string l; std::getline(f, l);) r.push_back(l);
      // More than `n` lines also ends the wait and all of them are returned, so an unexpected
      // extra start shows up in the caller's comparison.
      if (r.size() >= n) break;
      // A single turn that never blocks, so work queued on the main loop moves on while the record
      // is polled.
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return r;
  }
};

// The URI as GIO writes it, with a space escaped: "carpeta con espacio" becomes
// "carpeta%20con%20espacio".
std::string uri(const fs::path& p) {
  Objeto<GFile> f(g_file_new_for_path(p.c_str()));
  Propio<> u(g_file_get_uri(f.get()));
  return u.get();
}

TEST(EscritorioGio, AbreConElProgramaPorDefecto) {
  prueba::CarpetaTemporal t;
  Escritorio e(t.ruta());
  const auto r = prueba::enHijo(
      [&] { return e.prepara(); },
      [&] {
        EscritorioGio escritorio;
        EXIGE(escritorio.abre("https://example.org/a?b=c"));
        EXIGE(escritorio.abre("mailto:ana@example.org"));
        EXIGE(escritorio.abreCarpeta(t.ruta()));
        // Starts the program with no document, which is the "-" expected below.
        EXIGE(escritorio.abrePara("text/calendar"));
        // Nobody takes these: false, and nothing is started.
        EXIGE(!escritorio.abre("gopher://example.org/"));
        EXIGE(!escritorio.abrePara("application/x-orvesta-ninguno"));
        // The starts do not wait for the script, so the four lines have to be waited for.
        const auto l = e.lineas(4);
        EXIGE(l.size() == 4);
        std::vector<std::string> esperado = {"https://example.org/a?b=c", "mailto:ana@example.org",
                                             t.ruta().string(), "-"};
        std::sort(esperado.begin(), esperado.end());
        auto visto = l;
        std::sort(visto.begin(), visto.end());  // started at once; they may finish in any order
        EXIGE(visto == esperado);
        return 0;
      });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0);
}

TEST(EscritorioGio, SinProgramaParaElCalendarioNoAbreNada) {
  prueba::CarpetaTemporal t;
  Escritorio e(t.ruta());
  const auto r = prueba::enHijo([&] { return e.prepara(false); },
                                [&] {
                                  EscritorioGio escritorio;
                                  EXIGE(!escritorio.abrePara("text/calendar"));
                                  // A program started by mistake would need a moment to write its
                                  // line; checking at once could miss it.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                  // The setup never creates the record, so its mere existence
                                  // would mean that the script ran.
                                  EXIGE(!fs::exists(e.registro));
                                  return 0;
                                });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0);
}

// ShowItems takes a list of URIs and a startup identifier and has no output argument, so its reply
// is empty.
constexpr char kXmlGestor[] = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

// Polls for up to 200 rounds of 25 ms, about five seconds, emptying the main loop's queue each
// time. D-Bus replies and the callbacks below arrive through that loop, so sleeping alone would
// never make the condition true. The last evaluation decides the result.
bool espera(const std::function<bool()>& listo) {
  for (int i = 0; i < 200 && !listo(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return listo();
}

// Revealing asks whoever is the file manager at that moment; without one, the folder opens.
TEST(EscritorioGio, MuestraPorElGestorDeArchivosOAbreLaCarpeta) {
  prueba::CarpetaTemporal t;
  Escritorio e(t.ruta());
  const auto r = prueba::enHijo(
      [&] { return e.prepara(); },
      [&] {
        Error error;
        Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, fuera(error)));
        EXIGE(bus);
        const fs::path archivo = t.ruta() / "carpeta con espacio" / "informe.pdf";
        fs::create_directories(archivo.parent_path());
        prueba::escribeArchivo(archivo, "%PDF");
        EscritorioGio escritorio;

        int sinMostrar = 0;
        const auto cuenta = [&] { ++sinMostrar; };
        // Nobody owns the file manager's name yet, so this must fall back to opening the parent
        // folder. That start leaves the one line which later checks count from.
        escritorio.muestra(archivo, cuenta);  // no file manager yet
        // A local folder reaches the program as its path.
        EXIGE(e.lineas(1) == std::vector<std::string>{archivo.parent_path().string()});

        // Filled by the method handler below, which receives its address as user data; it has to
        // live until the object is unregistered.
        std::vector<std::string> vistos;
        GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(kXmlGestor, nullptr);
        static const GDBusInterfaceVTable tabla{
            +[](GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* args, GDBusMethodInvocation* inv, gpointer d) {
              const char** uris = nullptr;
              const char* arranque = nullptr;
              // The `&` in the format borrows the strings from `args`; only the array of pointers
              // is newly allocated, hence the single g_free below.
              g_variant_get(args, "(^a&s&s)", &uris, &arranque);
              for (const char** u = uris; *u; ++u)
                static_cast<std::vector<std::string>*>(d)->push_back(*u);
              g_free(uris);
              // Answers with no values. Without an answer the caller would be left waiting until
              // its call timed out.
              g_dbus_method_invocation_return_value(inv, nullptr);
            },
            nullptr,
            nullptr,
            {}};
        // The object is registered before the name is requested, so whoever sees the name owned
        // also finds something there to answer.
        const guint obj = g_dbus_connection_register_object(
            bus.get(), "/org/freedesktop/FileManager1", nodo->interfaces[0], &tabla, &vistos,
            nullptr, nullptr);
        EXIGE(obj);
        bool propio = false;
        const guint nombre = g_bus_own_name_on_connection(
            bus.get(), "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
            +[](GDBusConnection*, const char*, gpointer p) { *static_cast<bool*>(p) = true; },
            nullptr, &propio, nullptr);
        // Ownership is granted through the main loop; revealing before that could still find no
        // file manager.
        EXIGE(espera([&] { return propio; }));

        escritorio.muestra(archivo, cuenta);
        EXIGE(espera([&] { return vistos.size() == 1; }));
        EXIGE(vistos[0] == uri(archivo));
        // Time for a folder opened by mistake to leave its line.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The line from the first reveal is already there, so this returns at once; a second one
        // would make the size 2.
        EXIGE(e.lineas(1).size() == 1);  // the folder was not opened this time
        EXIGE(sinMostrar == 0);

        g_bus_unown_name(nombre);
        g_dbus_connection_unregister_object(bus.get(), obj);
        g_dbus_node_info_unref(nodo);
        return 0;
      });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0);
}

// Neither a file manager nor a program for folders: whoever asked is told, once.
TEST(EscritorioGio, SinGestorNiProgramaParaCarpetasLoDice) {
  prueba::CarpetaTemporal t;
  Escritorio e(t.ruta());
  const auto r = prueba::enHijo(
      [&] {
        // The script and the environment from the usual setup stay; only the defaults and the
        // desktop file are replaced, since both could offer a program for folders.
        e.prepara();
        // The only program left takes web addresses, not folders.
        prueba::escribeArchivo(e.raiz / "config/mimeapps.list",
                               "[Default Applications]\nx-scheme-handler/https=registro.desktop\n");
        prueba::escribeArchivo(e.raiz / "datos/applications/registro.desktop",
                               "[Desktop Entry]\nType=Application\nName=Registro\nExec=" +
                                   (e.raiz / "registro.sh").string() +
                                   " %u\nMimeType=x-scheme-handler/https;\n");
        return 0;
      },
      [&] {
        EscritorioGio escritorio;
        EXIGE(!escritorio.abreCarpeta(t.ruta()));
        int sinMostrar = 0;
        escritorio.muestra(t.ruta() / "informe.pdf", [&] { ++sinMostrar; });
        // Waits for the first notice only. The exact count is checked after a further pause, so
        // that a second notice has time to arrive.
        EXIGE(espera([&] { return sinMostrar > 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Delivers whatever was queued during the sleep; otherwise a repeated notice would go
        // unseen.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        EXIGE(sinMostrar == 1);
        EXIGE(!fs::exists(e.registro));
        return 0;
      });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0);
}

// Gone while the file manager is still thinking: nothing calls back into it.
TEST(EscritorioGio, IdoAntesDeLaRespuestaNoAbreNada) {
  prueba::CarpetaTemporal t;
  Escritorio e(t.ruta());
  const auto r = prueba::enHijo([&] { return e.prepara(); },
                                [&] {
                                  {
                                    // The block ends without turning the main loop here, so the
                                    // object is destroyed while its request is still pending.
                                    EscritorioGio escritorio;
                                    escritorio.muestra(t.ruta() / "x.txt", {});
                                  }
                                  // About half a second of turning the loop, enough for a late
                                  // answer to be delivered.
                                  for (int i = 0; i < 20; ++i) {
                                    while (g_main_context_iteration(nullptr, FALSE)) {
                                    }
                                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                  }
                                  // With no file manager on the bus, a live object would have
                                  // opened the folder and left a line, as the reveal test shows.
                                  EXIGE(!fs::exists(e.registro));
                                  return 0;
                                });
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 0);
}

}  // namespace
}  // namespace orvesta
