#include "menubar/avisos.h"

#include <gtest/gtest.h>

#include <chrono>

#include "menubar/recordatorio.h"
#include "tests/comun/hora.h"
#include "tests/menubar/bus.h"

namespace orvesta {
namespace {

using namespace std::chrono;
using prueba::espera;

constexpr const char* kServidor = "org.freedesktop.Notifications";
constexpr const char* kRuta = "/org/freedesktop/Notifications";

Aviso aviso(std::string id, std::string t, std::string cuerpo, std::string ir, double ms) {
  return Aviso{std::move(id), std::move(t), std::move(cuerpo), std::move(ir), ms};
}

double ahoraMs() { return fecha::milisegundos(system_clock::now()); }

// The reminders on the test's private bus, the server played by dbusmock's notification daemon.
class AvisosEnBus : public ::testing::Test {
 protected:
  AccionesAvisos acciones() {
    AccionesAvisos a;
    a.ir = [this](const std::string& d) { idas.push_back(d); };
    a.resumen = [this] { return resumen; };
    a.activa = [this](const std::string& t) { tokens.push_back(t); };
    return a;
  }
  void conAvisos(std::vector<Aviso> lista) {
    resumen = Resumen{};
    resumen->avisos = std::move(lista);
  }
  std::vector<prueba::Simulacro::Llamada> llamadas(const prueba::Simulacro& s,
                                                   const std::string& metodo) {
    std::vector<prueba::Simulacro::Llamada> r;
    for (auto& l : s.llamadas(kRuta))
      if (l.metodo == metodo) r.push_back(std::move(l));
    return r;
  }

  std::optional<Resumen> resumen;
  std::vector<std::string> idas;
  std::vector<std::string> tokens;  // handed over before each `ir`
};

TEST_F(AvisosEnBus, SeEntreganAlEmpezarSuMinutoYElClicAbreSuLugar) {
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());

  // The next minute to begin, with a little room so the answer arrives before it does.
  double siguiente = static_cast<double>(minuto(ahoraMs()) + 60) * 1000;
  if (siguiente - ahoraMs() < 3000) siguiente += 60000;
  conAvisos({
      aviso("a", "Reunión con Ana", "En 15 minutos & <sala 2>", "agenda/r1", siguiente + 45000),
      aviso("b", "Llamar al banco", "Antes de las 10", "tareas", siguiente),
      aviso("c", "Más tarde", "", "hoy", siguiente + 7'200'000),
      aviso("d", "Este minuto ya empezó", "", "hoy", ahoraMs() - 1000),
      aviso("x", "Primera versión", "", "hoy", siguiente + 3'600'000),
      aviso("x", "Segunda versión", "gana la última", "proyectos", siguiente + 10000),
  });
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return !avisos.pendientes().empty(); }));
  EXPECT_EQ(avisos.pendientes(), (std::vector<std::string>{"a", "b", "x", "c"}));
  ASSERT_EQ(llamadas(servidor, "GetCapabilities").size(), 1u);
  EXPECT_TRUE(llamadas(servidor, "Notify").empty());

  // Delivered when their minute begins, in list order.
  ASSERT_TRUE(espera([&] { return llamadas(servidor, "Notify").size() >= 3; }, 75));
  EXPECT_GE(ahoraMs(), siguiente);
  EXPECT_EQ(avisos.pendientes(), std::vector<std::string>{"c"});
  const auto notify = llamadas(servidor, "Notify");
  ASSERT_EQ(notify.size(), 3u);
  struct Esperado {
    const char* titulo;
    const char* cuerpo;
  } esperados[] = {{"Reunión con Ana", "En 15 minutos &amp; &lt;sala 2&gt;"},
                   {"Llamar al banco", "Antes de las 10"},
                   {"Segunda versión", "gana la última"}};
  for (std::size_t i = 0; i < 3; ++i) {
    GVariant* args = notify[i].argumentos.get();
    EXPECT_EQ(prueba::texto(args, 0), "Orvesta");
    EXPECT_EQ(prueba::texto(args, 2), "com.kavrel.Orvesta");
    EXPECT_EQ(prueba::texto(args, 3), esperados[i].titulo);
    EXPECT_EQ(prueba::texto(args, 4), esperados[i].cuerpo);
    Variante acciones(g_variant_get_variant(g_variant_get_child_value(args, 5)));
    gsize n = 0;
    const char** v = g_variant_get_strv(acciones.get(), &n);
    ASSERT_GE(n, 2u);
    EXPECT_STREQ(v[0], "default");
    g_free(v);
    Variante caja(g_variant_get_child_value(args, 6));
    Variante pistas(g_variant_get_variant(caja.get()));
    GVariantDict d;
    g_variant_dict_init(&d, pistas.get());
    const char *sonido = nullptr, *entrada = nullptr;
    EXPECT_TRUE(g_variant_dict_lookup(&d, "sound-name", "&s", &sonido));
    EXPECT_TRUE(g_variant_dict_lookup(&d, "desktop-entry", "&s", &entrada));
    EXPECT_STREQ(sonido ? sonido : "", "message-new-instant");
    EXPECT_STREQ(entrada ? entrada : "", "com.kavrel.Orvesta");
    g_variant_dict_clear(&d);
  }

  // The mock numbers notifications 1, 2, 3 in the order they came.
  auto clic = [&](guint32 id, const char* clave) {
    prueba::gdbus(kServidor, kRuta, "org.freedesktop.DBus.Mock.EmitSignal",
                  {kServidor, "ActionInvoked", "us",
                   "[<uint32 " + std::to_string(id) + ">, <'" + clave + "'>]"});
  };
  // Someone else on the bus pretending to be the server is not listened to.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  g_dbus_connection_emit_signal(bus, nullptr, kRuta, kServidor, "ActionInvoked",
                                g_variant_new("(us)", 2u, "default"), nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  // On Wayland the server sends the activation token just before the click.
  auto token = [&](guint32 id, const char* t) {
    prueba::gdbus(kServidor, kRuta, "org.freedesktop.DBus.Mock.EmitSignal",
                  {kServidor, "ActivationToken", "us",
                   "[<uint32 " + std::to_string(id) + ">, <'" + t + "'>]"});
  };
  token(99, "ajeno");
  clic(99, "default");  // not one of ours
  token(1, "token-1");
  clic(1, "default");
  ASSERT_TRUE(espera([&] { return !idas.empty(); }));
  clic(3, "default");  // a server that sends no token
  ASSERT_TRUE(espera([&] { return idas.size() >= 2; }));
  EXPECT_EQ(idas, (std::vector<std::string>{"agenda/r1", "proyectos"}));
  EXPECT_EQ(tokens, (std::vector<std::string>{"token-1", ""}));
}

// The kernel cancels the delivery timer at a set of the real clock: only when asked for by name.
TEST_F(AvisosEnBus, UnaPuestaDeHoraNoAdelantaNiPierdeNada) {
  if (!prueba::relojRealPedido()) GTEST_SKIP() << prueba::kSinRelojReal;
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());
  double siguiente = static_cast<double>(minuto(ahoraMs()) + 60) * 1000;
  if (siguiente - ahoraMs() < 5000) siguiente += 60000;
  conAvisos({aviso("b", "Llamar al banco", "", "tareas", siguiente),
             aviso("c", "Más tarde", "", "hoy", siguiente + 7'200'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 2; }));
  // The kernel cancels the timer at a set: what is due is looked at again, and nothing is.
  if (!prueba::poneLaHoraQueEs()) GTEST_SKIP() << "no right to set the clock here";
  espera([] { return false; }, 0.5);
  EXPECT_TRUE(llamadas(servidor, "Notify").empty());
  EXPECT_EQ(avisos.pendientes(), (std::vector<std::string>{"b", "c"}));
  // And the timer is armed again for the next one.
  ASSERT_TRUE(espera([&] { return llamadas(servidor, "Notify").size() == 1; }, 75));
  EXPECT_GE(ahoraMs(), siguiente);
  EXPECT_EQ(avisos.pendientes(), std::vector<std::string>{"c"});
}

// What the clock asks for every hour, at a set and after a resume: the same reminders again
// neither come early nor get lost, and one the data gained since comes at its minute.
TEST_F(AvisosEnBus, ReprogramarNoAdelantaNiPierdeNada) {
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());
  double siguiente = static_cast<double>(minuto(ahoraMs()) + 60) * 1000;
  if (siguiente - ahoraMs() < 5000) siguiente += 60000;
  conAvisos({aviso("c", "Más tarde", "", "hoy", siguiente + 7'200'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 1; }));
  // Tomorrow's reminder came within the core's 24 hours.
  conAvisos({aviso("b", "Llamar al banco", "", "tareas", siguiente),
             aviso("c", "Más tarde", "", "hoy", siguiente + 7'200'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 2; }));
  avisos.avisos();
  espera([] { return false; }, 0.5);
  EXPECT_TRUE(llamadas(servidor, "Notify").empty());
  EXPECT_EQ(avisos.pendientes(), (std::vector<std::string>{"b", "c"}));
  ASSERT_TRUE(espera([&] { return llamadas(servidor, "Notify").size() == 1; }, 75));
  EXPECT_GE(ahoraMs(), siguiente);
  EXPECT_EQ(prueba::texto(llamadas(servidor, "Notify")[0].argumentos.get(), 3), "Llamar al banco");
  EXPECT_EQ(avisos.pendientes(), std::vector<std::string>{"c"});
}

// The core's answer to an earlier request, come by itself: the set follows it, and the same list
// as the last run changes nothing, not even a question to the server.
TEST_F(AvisosEnBus, UnResumenQueLlegaSoloSoloCambiaLoQueCambio) {
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());
  conAvisos({aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 1; }));
  servidor.olvidaLlamadas(kRuta);

  avisos.alLlegar(resumen);
  espera([] { return false; }, 0.3);
  EXPECT_TRUE(llamadas(servidor, "GetCapabilities").empty());
  EXPECT_EQ(avisos.pendientes(), std::vector<std::string>{"a"});

  Resumen otro;
  otro.avisos = {aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000),
                 aviso("b", "B", "", "hoy", ahoraMs() + 7'200'000)};
  avisos.alLlegar(otro);
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 2; }));
  EXPECT_EQ(llamadas(servidor, "GetCapabilities").size(), 1u);

  avisos.alLlegar(std::nullopt);  // the core failed on the data: the day's reminders go
  EXPECT_TRUE(avisos.pendientes().empty());
}

TEST_F(AvisosEnBus, SinAvisosSeVaciaTodoSinPreguntar) {
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());
  conAvisos({aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000),
             aviso("b", "B", "", "hoy", ahoraMs() + 7'200'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 2; }));
  servidor.olvidaLlamadas(kRuta);

  for (bool conResumen : {true, false}) {
    conAvisos({aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000)});
    avisos.avisos();
    ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 1; }));
    servidor.olvidaLlamadas(kRuta);
    if (conResumen)
      conAvisos({});
    else
      resumen.reset();  // an unreadable data file
    avisos.avisos();
    EXPECT_TRUE(avisos.pendientes().empty()) << conResumen;
    EXPECT_TRUE(llamadas(servidor, "GetCapabilities").empty()) << conResumen;
  }
}

TEST_F(AvisosEnBus, SinServidorNoQuedaNada) {
  Avisos avisos(acciones());
  {
    prueba::Simulacro servidor("notification_daemon", kServidor);
    ASSERT_TRUE(servidor.vivo());
    conAvisos({aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000)});
    avisos.avisos();
    ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 1; }));
  }
  // The server is gone: no answer is no permission, and what was pending goes.
  conAvisos({aviso("b", "B", "", "hoy", ahoraMs() + 3'600'000)});
  avisos.avisos();
  EXPECT_TRUE(espera([&] { return avisos.pendientes().empty(); }));
}

TEST_F(AvisosEnBus, UnaRespuestaViejaNoDevuelveLoBorrado) {
  prueba::Simulacro servidor("notification_daemon", kServidor);
  ASSERT_TRUE(servidor.vivo());
  Avisos avisos(acciones());
  conAvisos({aviso("a", "A", "", "hoy", ahoraMs() + 3'600'000)});
  avisos.avisos();
  conAvisos({});
  avisos.avisos();  // the data lost its reminders before the server answered
  ASSERT_TRUE(espera([&] { return !llamadas(servidor, "GetCapabilities").empty(); }));
  espera([] { return false; }, 0.5);  // let the old answer come in
  EXPECT_TRUE(avisos.pendientes().empty());

  // Two full runs: the later list is the one left.
  conAvisos({aviso("b", "B", "", "hoy", ahoraMs() + 3'600'000)});
  avisos.avisos();
  conAvisos({aviso("c", "C", "", "hoy", ahoraMs() + 3'600'000),
             aviso("d", "D", "", "hoy", ahoraMs() + 3'700'000)});
  avisos.avisos();
  ASSERT_TRUE(espera([&] { return avisos.pendientes().size() == 2; }));
  EXPECT_EQ(avisos.pendientes(), (std::vector<std::string>{"c", "d"}));
}

}  // namespace
}  // namespace orvesta
