// The portal route against the desktop's real portal service (xdg-desktop-portal), which
// relays to a desktop backend; the backend here is the test's own, as a desktop's would be.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/atajo.h"
#include "platform/gobjeto.h"
#include "tests/atajo/bus.h"
#include "tests/atajo/fondo.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {

using prueba::Fondo;
using prueba::hasta;
using prueba::unRato;

constexpr char kServicio[] = "/usr/libexec/xdg-desktop-portal";
class AtajoXdp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_file_test(kServicio, G_FILE_TEST_IS_EXECUTABLE))
        << kServicio << " falta: instala xdg-desktop-portal (scripts/paquetes.txt)";
    bus_ = toma(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus_.get());
    cliente_ = prueba::conecta(direccion());
    ASSERT_TRUE(cliente_);
    fondo_ = std::make_unique<Fondo>(prueba::conecta(direccion()));
    ASSERT_TRUE(fondo_->listo());

    // The service picks its backend from the portal files of the current desktop.
    if (conAtajos_)
      std::ofstream(carpeta_.ruta() / "orvestaprueba.portal") << prueba::kArchivoPortal;
    char** entorno = g_get_environ();
    entorno = g_environ_setenv(entorno, "DBUS_SESSION_BUS_ADDRESS", direccion(), TRUE);
    entorno = g_environ_setenv(entorno, "XDG_DESKTOP_PORTAL_DIR", carpeta_.ruta().c_str(), TRUE);
    entorno = g_environ_setenv(entorno, "XDG_CURRENT_DESKTOP", "orvestaprueba", TRUE);
    const char* argv[] = {kServicio, "--replace", nullptr};
    Error error;
    const bool lanzado = g_spawn_async(
        nullptr, const_cast<char**>(argv), entorno, G_SPAWN_DO_NOT_REAP_CHILD,
        // Ends with the test even when the test dies first.
        +[](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, &pid_, fuera(error));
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
  bool conAtajos_ = true;  // whether the desktop has a backend for global shortcuts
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

// A desktop whose portals do not include global shortcuts (as many still do not).
class AtajoXdpSinAtajos : public AtajoXdp {
 protected:
  void SetUp() override {
    conAtajos_ = false;
    AtajoXdp::SetUp();
  }
};

TEST_F(AtajoXdpSinAtajos, NadaYSinErrores) {
  int pulsaciones = 0;
  auto atajo = Atajo::porPortal(cliente_.get(), [&](guint32) { ++pulsaciones; });
  unRato();
  EXPECT_EQ(atajo->via(), Atajo::Via::ninguna);
  EXPECT_TRUE(fondo_->ids.empty());  // the service never reached the backend
  atajo.reset();
  unRato();
  EXPECT_EQ(pulsaciones, 0);
}

}  // namespace
}  // namespace orvesta
