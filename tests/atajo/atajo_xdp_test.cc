// The portal route against the desktop's real portal service (xdg-desktop-portal), which
// relays to a desktop backend; the backend here is the test's own, as a desktop's would be.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/atajo.h"
#include "platform/gobjeto.h"
#include "tests/atajo/bus.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {

using prueba::hasta;
using prueba::unRato;

constexpr char kServicio[] = "/usr/libexec/xdg-desktop-portal";
constexpr char kNombre[] = "org.freedesktop.impl.portal.desktop.orvestaprueba";
constexpr char kRuta[] = "/org/freedesktop/portal/desktop";

constexpr char kXml[] = R"xml(<node>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" direction="in"/><arg type="o" direction="in"/>
      <arg type="u" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

// The desktop's side: binds whatever is asked and reports presses when the test says so.
class Fondo {
 public:
  explicit Fondo(const char* direccion) : bus_(prueba::conecta(direccion)) {
    nodo_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
    registros_.push_back(g_dbus_connection_register_object(bus_.get(), kRuta, nodo_->interfaces[0],
                                                           &kTabla, this, nullptr, nullptr));
    EXPECT_TRUE(prueba::tomaNombre(bus_.get(), kNombre));
  }
  ~Fondo() {
    for (guint r : registros_) g_dbus_connection_unregister_object(bus_.get(), r);
    g_dbus_node_info_unref(nodo_);
  }

  void pulsa(const char* id) {
    g_dbus_connection_emit_signal(
        bus_.get(), nullptr, kRuta, "org.freedesktop.impl.portal.GlobalShortcuts", "Activated",
        g_variant_new("(ost@a{sv})", sesion.c_str(), id, guint64{1234},
                      g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
        nullptr);
  }

  guint32 respuestaAlLigar = 0;
  std::string sesion;
  std::vector<std::string> ids, teclas;
  int cerradas = 0;

 private:
  static const GDBusInterfaceVTable kTabla;

  static void metodo(GDBusConnection*, const char*, const char*, const char*, const char* nombre,
                     GVariant* parametros, GDBusMethodInvocation* llamada, gpointer yo) {
    auto* f = static_cast<Fondo*>(yo);
    const auto vacio = [] { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); };
    if (g_str_equal(nombre, "Close")) {
      ++f->cerradas;
      g_dbus_method_invocation_return_value(llamada, nullptr);
    } else if (g_str_equal(nombre, "CreateSession")) {
      const char* sesion = nullptr;
      g_variant_get_child(parametros, 1, "&o", &sesion);
      f->sesion = sesion;
      f->registros_.push_back(g_dbus_connection_register_object(
          f->bus_.get(), sesion, f->nodo_->interfaces[1], &kTabla, f, nullptr, nullptr));
      // The portal service passes on the shortcuts a session already has: none yet.
      GVariantBuilder r;
      g_variant_builder_init(&r, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&r, "{sv}", "shortcuts",
                            g_variant_new_array(G_VARIANT_TYPE("(sa{sv})"), nullptr, 0));
      g_dbus_method_invocation_return_value(llamada, g_variant_new("(ua{sv})", 0u, &r));
    } else if (g_str_equal(nombre, "BindShortcuts")) {
      Variante atajos(g_variant_get_child_value(parametros, 2));
      GVariantIter it;
      g_variant_iter_init(&it, atajos.get());
      const char* id = nullptr;
      GVariant* datos = nullptr;
      GVariantBuilder ligados;
      g_variant_builder_init(&ligados, G_VARIANT_TYPE("a(sa{sv})"));
      while (g_variant_iter_next(&it, "(&s@a{sv})", &id, &datos)) {
        const char* tecla = "";
        g_variant_lookup(datos, "preferred_trigger", "&s", &tecla);
        f->ids.emplace_back(id);
        f->teclas.emplace_back(tecla);
        // What a desktop reports back: the description and the key it settled on.
        const char* descripcion = "";
        g_variant_lookup(datos, "description", "&s", &descripcion);
        GVariantBuilder ligado;
        g_variant_builder_init(&ligado, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&ligado, "{sv}", "description", g_variant_new_string(descripcion));
        g_variant_builder_add(&ligado, "{sv}", "trigger_description",
                              g_variant_new_string("Ctrl+Alt+N"));
        g_variant_builder_add(&ligados, "(sa{sv})", id, &ligado);
        g_variant_unref(datos);
      }
      GVariantBuilder r;
      g_variant_builder_init(&r, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&r, "{sv}", "shortcuts", g_variant_builder_end(&ligados));
      g_dbus_method_invocation_return_value(llamada,
                                            g_variant_new("(ua{sv})", f->respuestaAlLigar, &r));
    } else {
      g_dbus_method_invocation_return_value(llamada, g_variant_new("(u@a{sv})", 0u, vacio()));
    }
  }

  Objeto<GDBusConnection> bus_;
  GDBusNodeInfo* nodo_ = nullptr;
  std::vector<guint> registros_;
};

const GDBusInterfaceVTable Fondo::kTabla = {&Fondo::metodo, nullptr, nullptr, {}};

class AtajoXdp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_file_test(kServicio, G_FILE_TEST_IS_EXECUTABLE))
        << kServicio << " falta: instala xdg-desktop-portal (scripts/paquetes.txt)";
    bus_ = toma(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus_.get());
    cliente_ = prueba::conecta(direccion());
    ASSERT_TRUE(cliente_);
    fondo_ = std::make_unique<Fondo>(direccion());

    // The service picks its backend from the portal files of the current desktop.
    std::ofstream(carpeta_.ruta() / "orvestaprueba.portal")
        << "[portal]\nDBusName=" << kNombre
        << "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=orvestaprueba\n";
    char** entorno = g_get_environ();
    entorno = g_environ_setenv(entorno, "DBUS_SESSION_BUS_ADDRESS", direccion(), TRUE);
    entorno = g_environ_setenv(entorno, "XDG_DESKTOP_PORTAL_DIR", carpeta_.ruta().c_str(), TRUE);
    entorno = g_environ_setenv(entorno, "XDG_CURRENT_DESKTOP", "orvestaprueba", TRUE);
    const char* argv[] = {kServicio, "--replace", nullptr};
    Error error;
    const bool lanzado =
        g_spawn_async(nullptr, const_cast<char**>(argv), entorno, G_SPAWN_DO_NOT_REAP_CHILD,
                      nullptr, nullptr, &pid_, fuera(error));
    g_strfreev(entorno);
    ASSERT_TRUE(lanzado) << error->message;
    ASSERT_TRUE(hasta([&] {
      return prueba::tieneDueno(cliente_.get(), "org.freedesktop.portal.Desktop");
    })) << "el servicio de portales no arrancó";
  }
  void TearDown() override {
    if (pid_) {
      kill(pid_, SIGTERM);
      int estado = 0;
      waitpid(pid_, &estado, 0);
      g_spawn_close_pid(pid_);
    }
    fondo_.reset();
    cliente_.reset();
    if (bus_) g_test_dbus_down(bus_.get());
  }
  const char* direccion() { return g_test_dbus_get_bus_address(bus_.get()); }

  prueba::CarpetaTemporal carpeta_;
  Objeto<GTestDBus> bus_;
  Objeto<GDBusConnection> cliente_;
  std::unique_ptr<Fondo> fondo_;
  GPid pid_ = 0;
};

TEST_F(AtajoXdp, ElPortalDelEscritorioLigaYPasaLasPulsaciones) {
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  ASSERT_TRUE(hasta([&] { return atajo->via() == Atajo::Via::portal; }));
  EXPECT_EQ(fondo_->ids, std::vector<std::string>{kAtajoId});
  EXPECT_EQ(fondo_->teclas, std::vector<std::string>{"CTRL+ALT+n"});

  fondo_->pulsa(kAtajoId);
  ASSERT_TRUE(hasta([&] { return pulsaciones == 1; }));
  fondo_->pulsa("otro");
  unRato();
  EXPECT_EQ(pulsaciones, 1);

  atajo.reset();
  EXPECT_TRUE(hasta([&] { return fondo_->cerradas == 1; }));
}

TEST_F(AtajoXdp, ElEscritorioLoRechaza) {
  fondo_->respuestaAlLigar = 2;
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  ASSERT_TRUE(hasta([&] { return !fondo_->ids.empty(); }));
  unRato();
  EXPECT_EQ(atajo->via(), Atajo::Via::ninguna);
  fondo_->pulsa(kAtajoId);
  unRato();
  EXPECT_EQ(pulsaciones, 0);
}

}  // namespace
}  // namespace orvesta
