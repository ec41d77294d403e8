#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/desktop/atajo.h"
#include "platform/glib/gobjeto.h"
#include "tests/atajo/portal.h"
#include "tests/comun/bus.h"

namespace orvesta {
namespace {

using prueba::hasta;
using prueba::kRutaPortal;
using prueba::Portal;
using prueba::unRato;

class AtajoPortal : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = toma(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus_.get());
    cliente_ = prueba::conecta(direccion());
    ASSERT_TRUE(cliente_);
  }
  void TearDown() override {
    cliente_.reset();
    g_test_dbus_down(bus_.get());
  }
  const char* direccion() { return g_test_dbus_get_bus_address(bus_.get()); }

  Objeto<GTestDBus> bus_;
  Objeto<GDBusConnection> cliente_;
};

TEST_F(AtajoPortal, LigaCtrlAltNYCadaPulsacionLlega) {
  Portal portal(prueba::conecta(direccion()));
  ASSERT_TRUE(portal.listo());
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  ASSERT_TRUE(hasta([&] { return atajo->via() == Atajo::Via::portal; }));
  EXPECT_EQ(portal.ids, std::vector<std::string>{kAtajoId});
  EXPECT_EQ(portal.teclas, std::vector<std::string>{"CTRL+ALT+n"});

  portal.pulsa(portal.sesion, kAtajoId);
  ASSERT_TRUE(hasta([&] { return pulsaciones == 1; }));
  // Another shortcut, or another session's, is not ours.
  portal.pulsa(portal.sesion, "otro");
  portal.pulsa(std::string(kRutaPortal) + "/session/otra/sesion", kAtajoId);
  portal.pulsa(portal.sesion, kAtajoId);
  ASSERT_TRUE(hasta([&] { return pulsaciones >= 2; }));
  unRato();
  EXPECT_EQ(pulsaciones, 2);

  atajo.reset();
  EXPECT_TRUE(hasta([&] { return portal.cerradas == 1; }));
}

TEST_F(AtajoPortal, RechazadoNoHaceNada) {
  Portal portal(prueba::conecta(direccion()));
  ASSERT_TRUE(portal.listo());
  portal.respuestaAlLigar = 2;
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  ASSERT_TRUE(hasta([&] { return !portal.ids.empty(); }));
  portal.pulsa(portal.sesion, kAtajoId);
  unRato();
  EXPECT_EQ(atajo->via(), Atajo::Via::ninguna);
  EXPECT_EQ(pulsaciones, 0);
}

TEST_F(AtajoPortal, SinPortalNadaYSinErrores) {
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  unRato();
  EXPECT_EQ(atajo->via(), Atajo::Via::ninguna);
  atajo.reset();
  unRato();  // the failed call's answer finds the object gone
  EXPECT_EQ(pulsaciones, 0);
}

TEST_F(AtajoPortal, UnPortalSinAtajosNadaYSinErrores) {
  // As on desktops whose portal does not offer global shortcuts yet.
  Portal portal(prueba::conecta(direccion()), false);
  ASSERT_TRUE(portal.listo());
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  unRato();
  EXPECT_EQ(atajo->via(), Atajo::Via::ninguna);
  EXPECT_TRUE(portal.ids.empty());
  atajo.reset();
  unRato();
  EXPECT_EQ(pulsaciones, 0);
}

}  // namespace
}  // namespace orvesta
