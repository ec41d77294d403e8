// The calendar bridge against a real Evolution Data Server, private to this program.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "calendar/calendario.h"
#include "calendar/dias.h"
#include "calendar/tienda_eds.h"
#include "platform/formats/json.h"
#include "platform/settings/ajustes.h"
#include "store/datos.h"
#include "tests/calendar/ayuda.h"
#include "tests/calendar/eds_privado.h"
#include "tests/comun/bus.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::diaDeHoyMas;
using prueba::hoyMas;

// Null until the environment's SetUp has run, which is why the tests check the pointer before
// asking whether the server is ready.
prueba::EdsPrivado* eds = nullptr;

// One server serves the whole run, so what a test leaves in the user's own calendar is still there
// for the next one. Tests therefore remove the events they add with pon.
struct Entorno : ::testing::Environment {
  void SetUp() override { eds = new prueba::EdsPrivado; }
  void TearDown() override { delete eds; }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the object, so nothing here deletes it.
[[maybe_unused]] auto* const entorno = ::testing::AddGlobalTestEnvironment(new Entorno);

// Another program on the same calendars, as the user's calendar application would be. Each
// question starts from the registry's current list.
struct Otro {
  Objeto<ESourceRegistry> registro{e_source_registry_new_sync(nullptr, nullptr)};

  // Gives null when the registry has no source with this uid. The registry is fetched again first,
  // so a calendar committed a moment ago by the bridge or by the test itself is found.
  Objeto<ECalClient> abre(const std::string& uid) {
    registro = toma(e_source_registry_new_sync(nullptr, nullptr));
    Objeto<ESource> f(e_source_registry_ref_source(registro.get(), uid.c_str()));
    if (!f) return nullptr;
    // The -1 asks not to wait for the backend to report itself connected.
    return Objeto<ECalClient>(E_CAL_CLIENT(e_cal_client_connect_sync(
        f.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, nullptr)));
  }

  // Plain copies of the values, so they outlive the client and the components they were read from.
  // The rule is empty when the event does not repeat.
  struct Evento {
    std::string uid, titulo, url, regla;
    std::string texto;  // all of it, as the store holds it
    fecha::Instante inicio, fin;
  };
  // Lists events as stored: a repeating one appears once, with its rule, where apariciones gives
  // its separate occurrences. A calendar that cannot be opened gives an empty list too, so tests
  // that expect emptiness may also want llamados to show that the calendar exists.
  std::vector<Evento> eventos(const std::string& uid) {
    std::vector<Evento> r;
    auto c = abre(uid);
    if (!c) return r;
    GSList* l = nullptr;
    // The query #t matches every object in the calendar.
    EXPECT_TRUE(e_cal_client_get_object_list_as_comps_sync(c.get(), "#t", &l, nullptr, nullptr));
    for (GSList* i = l; i; i = i->next) {
      auto* comp = E_CAL_COMPONENT(i->data);
      ICalComponent* ic = e_cal_component_get_icalcomponent(comp);
      Evento e;
      e.uid = e_cal_component_get_uid(comp);
      e.titulo = i_cal_component_get_summary(ic) ? i_cal_component_get_summary(ic) : "";
      Propio<> url(e_cal_component_get_url(comp));
      e.url = url ? url.get() : "";
      Objeto<ICalTime> ini(i_cal_component_get_dtstart(ic)), fin(i_cal_component_get_dtend(ic));
      // This conversion takes no account of a zone and reads the fields as UTC, so inicio and fin
      // are true instants for events stored in UTC. For events stored with a zone, compare the
      // result of apariciones instead.
      e.inicio = std::chrono::system_clock::from_time_t(i_cal_time_as_timet(ini.get()));
      e.fin = std::chrono::system_clock::from_time_t(i_cal_time_as_timet(fin.get()));
      if (Objeto<ICalProperty> p{i_cal_component_get_first_property(ic, I_CAL_RRULE_PROPERTY)}) {
        Objeto<ICalRecurrence> regla(i_cal_property_get_rrule(p.get()));
        Propio<> texto(i_cal_recurrence_to_string(regla.get()));
        e.regla = texto.get();
      }
      // The full text includes properties such as LAST-MODIFIED, so comparing two readings reveals
      // a rewrite that changed nothing else.
      Propio<> todo(i_cal_component_as_ical_string(ic));
      e.texto = todo.get();
      r.push_back(e);
    }
    // Frees the list and drops its reference to each component; the strings in r are already
    // copies.
    g_slist_free_full(l, g_object_unref);
    return r;
  }

  // Returns each match and not just the first, so that a test can tell one calendar from an
  // accidental second one with the same title.
  std::vector<std::string> llamados(const std::string& titulo) {
    std::vector<std::string> r;
    registro = toma(e_source_registry_new_sync(nullptr, nullptr));
    GList* l = e_source_registry_list_sources(registro.get(), E_SOURCE_EXTENSION_CALENDAR);
    for (GList* i = l; i; i = i->next)
      if (titulo == e_source_get_display_name(E_SOURCE(i->data)))
        r.push_back(e_source_get_uid(E_SOURCE(i->data)));
    g_list_free_full(l, g_object_unref);
    return r;
  }

  // The occurrences of a calendar's events in [desde, hasta), as the store's client library
  // expands them: start and end of each.
  using Aparicion = std::pair<fecha::Instante, fecha::Instante>;
  // A time that carries a zone is converted from that zone; without one its fields count as UTC.
  static fecha::Instante comoInstante(ICalTime* t) {
    ICalTimezone* z = i_cal_time_get_timezone(t);
    return std::chrono::system_clock::from_time_t(z ? i_cal_time_as_timet_with_zone(t, z)
                                                    : i_cal_time_as_timet(t));
  }
  // Called once per occurrence, with the result vector passed through dato. Returning TRUE lets
  // the expansion go on; FALSE would end it early.
  static gboolean anota(ICalComponent*, ICalTime* ini, ICalTime* fin, gpointer dato, GCancellable*,
                        GError**) {
    static_cast<std::vector<Aparicion>*>(dato)->emplace_back(comoInstante(ini), comoInstante(fin));
    return TRUE;
  }
  std::vector<Aparicion> apariciones(const std::string& uid, fecha::Instante desde,
                                     fecha::Instante hasta) {
    std::vector<Aparicion> r;
    auto c = abre(uid);
    if (!c) return r;
    // The call is synchronous, so the pointer to the local vector is used only while that vector
    // exists.
    e_cal_client_generate_instances_sync(c.get(), std::chrono::system_clock::to_time_t(desde),
                                         std::chrono::system_clock::to_time_t(hasta), nullptr,
                                         anota, &r);
    // Tests index the result by week or day, so it is put in order of start here and does not
    // depend on the order of expansion.
    std::sort(r.begin(), r.end());
    return r;
  }

  // Adds an event in Madrid's zone to the user's own calendar.
  std::string pon(const std::string& ics) {
    auto c = abre("system-calendar");
    EXPECT_TRUE(c);
    ICalTimezone* madrid = i_cal_timezone_get_builtin_timezone("Europe/Madrid");
    // The zone is added before the event, because the event names it only by TZID and the store
    // needs the definition to resolve its times.
    EXPECT_TRUE(e_cal_client_add_timezone_sync(c.get(), madrid, nullptr, nullptr));
    Objeto<ICalComponent> comp(i_cal_component_new_from_string(ics.c_str()));
    EXPECT_TRUE(comp) << ics;
    gchar* uid = nullptr;
    Error e;
    EXPECT_TRUE(e_cal_client_create_object_sync(c.get(), comp.get(), E_CAL_OPERATION_FLAG_NONE,
                                                &uid, nullptr, fuera(e)))
        << (e ? e->message : "");
    // The store's uid is copied before the C string is freed. This is the value to pass to quita;
    // it is empty if the creation failed.
    std::string r = uid ? uid : "";
    g_free(uid);
    return r;
  }

  void quita(const std::string& uid) {
    auto c = abre("system-calendar");
    // With no recurrence id and E_CAL_OBJ_MOD_ALL, a repeating event goes as a whole series, not
    // one occurrence.
    e_cal_client_remove_object_sync(c.get(), uid.c_str(), nullptr, E_CAL_OBJ_MOD_ALL,
                                    E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
  }
};

// Builds the basic iCalendar form: 2024-05-02 and 10:00 join as 2024-05-02T10:0000, and dropping
// the dashes and the colon leaves 20240502T100000.
std::string hora(const std::string& dia, const std::string& h) {
  std::string s = dia + "T" + h + "00";
  std::erase(s, '-');
  std::erase(s, ':');
  return s;
}

// The times are Madrid wall-clock times as made by hora. The extra text goes in just before
// END:VEVENT, so each property in it must bring its own CRLF.
std::string vevento(const std::string& uid, const std::string& titulo, const std::string& desde,
                    const std::string& hasta, const std::string& extra = "") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + titulo +
         "\r\nDTSTART;TZID=Europe/Madrid:" + desde + "\r\nDTEND;TZID=Europe/Madrid:" + hasta +
         "\r\n" + extra + "END:VEVENT\r\n";
}

// Gives each test a new Calendario over the real store, with its settings reset and its data
// folder emptied, while the server itself is shared. The usual path is agenda to write the items,
// enciende or copia to start a copy, asienta to let it finish, and then otro to read what another
// program would see.
class Eds : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs; that is why it first
    // checks whether cal was made.
    ASSERT_TRUE(eds && eds->listo()) << (eds ? eds->porQue() : "");
    ASSERT_TRUE(d);
    g_settings_reset(d.get(), "calendario");
    g_settings_reset(d.get(), "calendario-id");
    prueba::vaciaCarpetaDeDatos();
    cal = std::make_unique<Calendario>(std::make_unique<TiendaEds>(), ajustes());
    // Set before arranca so that the first mirror is not missed. The callback uses the fixture's
    // espejos, and TearDown destroys cal while they are still alive.
    cal->alCambiar = [this](const std::string& j) { espejos.push_back(j); };
    cal->arranca();
  }
  void TearDown() override {
    if (!cal) return;
    bool hecho = false;
    // Turning the bridge off takes its copies out of the shared server before the next test. The
    // answer arrives through the main loop, so the loop has to be run until it comes.
    cal->conecta(false, [&](std::optional<std::string>) { hecho = true; });
    prueba::bombea([&] { return hecho; }, 20s);
    cal.reset();
  }

  void enciende() {
    // An empty optional means success, so it cannot also stand for no answer yet; a text that is
    // no real error marks the waiting state.
    std::optional<std::string> r = "sin respuesta";
    cal->conecta(true, [&](std::optional<std::string> e) { r = e; });
    ASSERT_TRUE(prueba::bombea([&] { return r != "sin respuesta"; }, 30s));
    ASSERT_EQ(r, std::nullopt);
    // The answer to conecta can come before the first copy has finished, so tests that read the
    // calendar next need this wait.
    asienta();
  }
  // First waits for the bridge's own work, then runs whatever that work left ready in the main
  // loop. The FALSE makes each turn non-blocking, and the loop ends when nothing was dispatched.
  void asienta() {
    cal->espera();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  // Only writes the data; the copy starts with copia or with turning the bridge on. The counter is
  // static, so the revision keeps rising across tests and no two writes share one.
  void agenda(const Json& items) {
    static int rev = 0;
    Datos::escribe(Json{{"rev", ++rev}, {"agenda", items}}.dump());
  }
  // The day counts from today and may be negative. A rule is not set here: tests that need one add
  // repite to the returned object.
  static Json item(const std::string& id, const std::string& t, int dia, const std::string& ini,
                   const std::string& fin, const std::string& lugar = "") {
    return {{"id", id},   {"t", t},     {"fecha", diaDeHoyMas(dia)},
            {"ini", ini}, {"fin", fin}, {"lugar", lugar}};
  }
  // The calendar id the bridge keeps in its settings. SetUp clears it, so a value here was stored
  // during the current test.
  std::string mio() {
    Propio<> id(g_settings_get_string(d.get(), "calendario-id"));
    return id.get();
  }
  // Waits for a mirror that satisfies `vale`, through the change notifications alone.
  bool esperaEspejo(const std::function<bool(const Json&)>& vale) {
    return prueba::bombea(
        [&] {
          // Only the newest mirror counts; an earlier one that satisfied the condition does not
          // end the wait if a later one no longer does.
          if (espejos.empty()) return false;
          auto j = leeJson(espejos.back());
          return j && vale(*j);
        },
        20s);
  }

  Objeto<GSettings> d = ajustes();
  std::unique_ptr<Calendario> cal;
  std::vector<std::string> espejos;
  // Built with the fixture, and so after the environment has started the server it connects to.
  Otro otro;
};

// The private bus starts the registry and the factory again when asked, and nothing else of
// what the machine has installed (a desktop's online accounts, its address books, prompts).
TEST(EdsBus, SoloArrancaElRegistroYLaFabrica) {
  ASSERT_TRUE(eds && eds->listo()) << (eds ? eds->porQue() : "");
  Objeto<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  ASSERT_TRUE(bus);
  EXPECT_EQ(
      prueba::activables(bus.get()),
      (std::vector<std::string>{"org.freedesktop.DBus", "org.gnome.evolution.dataserver.Calendar8",
                                "org.gnome.evolution.dataserver.Sources5"}));
}

// Keeps the mirror's order, which callers rely on when they compare the first, second and later
// entries with successive days.
std::vector<Json> conTitulo(const Json& espejo, const std::string& t) {
  std::vector<Json> r;
  for (const Json& e : espejo)
    if (e["t"] == t) r.push_back(e);
  return r;
}

TEST_F(Eds, EncenderCopiarCambiarQuitarYApagar) {
  agenda(Json::array({item("a", "Uno", 1, "10:00", "11:00", "Casa"),
                      item("b-2", "Dos", 2, "09:00", "09:30"),
                      item("c", "Tres", 3, "18:00", "19:00")}));
  enciende();
  EXPECT_TRUE(cal->activo());
  ASSERT_FALSE(mio().empty());
  EXPECT_EQ(otro.llamados("Orvesta"), std::vector<std::string>{mio()});
  auto eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 3u);
  // Keyed by address because the order in which the store lists events is not fixed. The id b-2
  // also shows the dash escaped as %2D on the way to the store.
  std::map<std::string, Otro::Evento> porUrl;
  for (const auto& e : eventos) porUrl[e.url] = e;
  ASSERT_TRUE(porUrl.contains("orvesta://agenda/b%2D2"));
  EXPECT_EQ(porUrl["orvesta://agenda/b%2D2"].titulo, "Dos");
  EXPECT_EQ(porUrl["orvesta://agenda/b%2D2"].inicio, hoyMas(2, "09:00"));
  EXPECT_EQ(porUrl["orvesta://agenda/b%2D2"].fin, hoyMas(2, "09:30"));
  const std::string uidDeA = porUrl["orvesta://agenda/a"].uid;

  // Our copies never reach the mirror.
  ASSERT_TRUE(esperaEspejo([](const Json& j) { return j.is_array(); }));
  EXPECT_TRUE(conTitulo(*leeJson(espejos.back()), "Uno").empty());

  // Once more, unchanged: nothing is written (the events keep their identity).
  cal->copia();
  asienta();
  EXPECT_EQ(otro.eventos(mio()).size(), 3u);

  // One list holds the three cases at once: a is changed, b-2 is the same and c is missing, so two
  // events must remain.
  agenda(Json::array({item("a", "Uno cambiado", 1, "10:00", "11:00", "Casa"),
                      item("b-2", "Dos", 2, "09:00", "09:30")}));
  cal->copia();
  asienta();
  eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 2u);
  for (const auto& e : eventos)
    if (e.url == "orvesta://agenda/a") {
      EXPECT_EQ(e.titulo, "Uno cambiado");
      // The same uid shows that the event was modified in place and not deleted and made again.
      EXPECT_EQ(e.uid, uidDeA);
    }

  // Kept apart from the setting so that the checks below still name the same calendar once the
  // bridge is off.
  const std::string calendario = mio();
  bool hecho = false;
  cal->conecta(false, [&](std::optional<std::string> e) {
    EXPECT_EQ(e, std::nullopt);
    hecho = true;
  });
  ASSERT_TRUE(prueba::bombea([&] { return hecho; }, 20s));
  EXPECT_EQ(espejos.back(), "[]");
  EXPECT_TRUE(otro.eventos(calendario).empty());
  EXPECT_EQ(otro.llamados("Orvesta"), std::vector<std::string>{calendario});  // it stays

  enciende();  // on again: the same calendar
  EXPECT_EQ(mio(), calendario);
  EXPECT_EQ(otro.eventos(calendario).size(), 2u);
}

TEST_F(Eds, UnaCitaSemanalDeOtroCalendarioSaleUnaVezPorSemana) {
  enciende();
  const std::string uid =
      otro.pon(vevento("semanal", "Yoga", hora(diaDeHoyMas(1), "19:00"),
                       hora(diaDeHoyMas(1), "20:00"), "RRULE:FREQ=WEEKLY;COUNT=4\r\n"));
  // The mirror holds occurrences, not rules: the single stored event must come out as four
  // entries, on days 1, 8, 15 and 22 from today.
  ASSERT_TRUE(esperaEspejo([](const Json& j) { return conTitulo(j, "Yoga").size() == 4; }))
      << (espejos.empty() ? "" : espejos.back());
  const auto yoga = conTitulo(*leeJson(espejos.back()), "Yoga");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(yoga[i]["fecha"], diaDeHoyMas(1 + 7 * i));
    EXPECT_EQ(yoga[i]["ini"], "19:00");
    EXPECT_EQ(yoga[i]["fin"], "20:00");
  }
  otro.quita(uid);
}

TEST_F(Eds, UnEventoQueSeRepiteEsUnoConSuReglaYCambiaEntero) {
  // Weekly for 30 weeks: more than half a year, across a change of time wherever clocks change.
  Json clase = item("clase", "Clase", 1, "09:00", "10:00", "Aula 3");
  clase["repite"] = "FREQ=WEEKLY;COUNT=30";
  agenda(Json::array({clase}));
  enciende();
  auto eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].regla, "FREQ=WEEKLY;COUNT=30");
  EXPECT_EQ(eventos[0].url, "orvesta://agenda/clase");
  const std::string uid = eventos[0].uid, primero = eventos[0].texto;
  // The last of the 30 weekly occurrences falls on day 1 + 7 * 29 = 204, so a range of 250 days
  // takes them all in.
  const auto desde = hoyMas(0, "00:00"), hasta = hoyMas(250, "00:00");
  auto veces = otro.apariciones(mio(), desde, hasta);
  ASSERT_EQ(veces.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    // The expected times are local, so an occurrence that slid by an hour after a change of time
    // would fail here. That is what keeping the rule in UTC would cause.
    EXPECT_EQ(veces[i].first, hoyMas(1 + 7 * i, "09:00")) << i;
    EXPECT_EQ(veces[i].second, hoyMas(1 + 7 * i, "10:00")) << i;
  }

  // The same list again: nothing written (a write would show in LAST-MODIFIED a second later).
  std::this_thread::sleep_for(1100ms);
  cal->copia();
  asienta();
  eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].uid, uid);
  EXPECT_EQ(eventos[0].texto, primero);

  // Another rule: the same one event, with its new occurrences.
  clase["repite"] = "FREQ=DAILY;COUNT=3";
  agenda(Json::array({clase}));
  cal->copia();
  asienta();
  eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].uid, uid);
  EXPECT_EQ(eventos[0].regla, "FREQ=DAILY;COUNT=3");
  veces = otro.apariciones(mio(), desde, hasta);
  ASSERT_EQ(veces.size(), 3u);
  // A daily rule starting on day 1 gives days 1, 2 and 3, so the third occurrence is on day 3.
  EXPECT_EQ(veces[2].first, hoyMas(3, "09:00"));

  // No rule: a single event, where the item is.
  clase.erase("repite");
  agenda(Json::array({clase}));
  cal->copia();
  asienta();
  eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].uid, uid);
  EXPECT_EQ(eventos[0].regla, "");
  EXPECT_EQ(otro.apariciones(mio(), desde, hasta).size(), 1u);

  // A rule again, then the item gone: its one event goes.
  clase["repite"] = "FREQ=WEEKLY;BYDAY=MO,WE";
  agenda(Json::array({clase}));
  cal->copia();
  asienta();
  // Only the stored event is counted: the rule has no end, and the item's day need not be a Monday
  // or a Wednesday.
  ASSERT_EQ(otro.eventos(mio()).size(), 1u);
  agenda(Json::array());
  cal->copia();
  asienta();
  EXPECT_TRUE(otro.eventos(mio()).empty());
  EXPECT_TRUE(otro.apariciones(mio(), desde, hasta).empty());
}

TEST_F(Eds, UnEventoQueSeRepiteDesdeAntesDeLaVentanaSeEncuentraOtraVez) {
  Json antigua = item("antigua", "Antigua", -60, "18:00", "19:00");
  antigua["repite"] = "FREQ=WEEKLY";
  agenda(Json::array({antigua}));
  enciende();
  // The series starts 60 days ago but still runs. If the bridge failed to recognise its event by
  // looking only at starts inside the window, each further copy would add another one.
  for (int i = 0; i < 2; ++i) {
    cal->copia();
    asienta();
  }
  const auto eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].regla, "FREQ=WEEKLY");
  // Weekly from day -60 gives days 3 and 10 within these two weeks; the next, day 17, is outside.
  const auto veces = otro.apariciones(mio(), hoyMas(0, "00:00"), hoyMas(14, "00:00"));
  ASSERT_EQ(veces.size(), 2u);
  EXPECT_EQ(veces[0].first, hoyMas(3, "18:00"));  // 60 days back is nine weeks less 3 days
}

TEST_F(Eds, UnCambioDeOtroProgramaLlegaAlEspejo) {
  enciende();
  const std::string uid =
      otro.pon(vevento("ajeno", "Dentista", hora(diaDeHoyMas(2), "17:00"),
                       hora(diaDeHoyMas(2), "18:00"), "LOCATION:Calle Mayor\r\n"));
  // Title and place must be right in the same mirror, and no copia is called: the change has to
  // arrive by itself.
  ASSERT_TRUE(esperaEspejo([](const Json& j) {
    auto d = conTitulo(j, "Dentista");
    return d.size() == 1 && d[0]["lugar"] == "Calle Mayor";
  }));
  otro.quita(uid);
  ASSERT_TRUE(esperaEspejo([](const Json& j) { return conTitulo(j, "Dentista").empty(); }));
}

TEST_F(Eds, UnCalendarioANedioHacerSeAprovecha) {
  // What a copy cut short after the calendar was written, before its id was kept, leaves.
  Objeto<ESource> resto(e_source_new_with_uid("orvesta-resto", nullptr, nullptr));
  e_source_set_parent(resto.get(), "local-stub");
  e_source_set_display_name(resto.get(), "Orvesta");
  e_source_backend_set_backend_name(
      E_SOURCE_BACKEND(e_source_get_extension(resto.get(), E_SOURCE_EXTENSION_CALENDAR)), "local");
  ASSERT_TRUE(
      e_source_registry_commit_source_sync(otro.registro.get(), resto.get(), nullptr, nullptr));
  agenda(Json::array({item("a", "Uno", 1, "10:00", "11:00")}));
  enciende();
  // SetUp cleared the stored id, so the bridge had to find this calendar without it and adopt it,
  // not create a second one with the same title.
  EXPECT_EQ(mio(), "orvesta-resto");
  EXPECT_EQ(otro.llamados("Orvesta"), std::vector<std::string>{"orvesta-resto"});
  EXPECT_EQ(otro.eventos("orvesta-resto").size(), 1u);
}

TEST_F(Eds, ElCalendarioViejoTovelPasaAOrvestaYSusCopiasSeRehacen) {
  Objeto<ESource> viejo(e_source_new_with_uid("de-antes", nullptr, nullptr));
  e_source_set_parent(viejo.get(), "local-stub");
  e_source_set_display_name(viejo.get(), "Tovel");
  e_source_backend_set_backend_name(
      E_SOURCE_BACKEND(e_source_get_extension(viejo.get(), E_SOURCE_EXTENSION_CALENDAR)), "local");
  ASSERT_TRUE(
      e_source_registry_commit_source_sync(otro.registro.get(), viejo.get(), nullptr, nullptr));
  {
    auto c = otro.abre("de-antes");
    ASSERT_TRUE(c);
    // The old copy carries the former scheme and another time, 09:00 UTC, while the item says
    // 10:00 local. Renaming the calendar alone would therefore not satisfy the checks below: the
    // copy has to be made again.
    const std::string ics =
        "BEGIN:VEVENT\r\nUID:copia-vieja\r\nSUMMARY:Uno\r\nURL:tovel://agenda/a\r\n"
        "DTSTART:" +
        hora(diaDeHoyMas(1), "09:00") + "Z\r\nDTEND:" + hora(diaDeHoyMas(1), "10:00") +
        "Z\r\nEND:VEVENT\r\n";
    Objeto<ICalComponent> comp(i_cal_component_new_from_string(ics.c_str()));
    ASSERT_TRUE(e_cal_client_create_object_sync(c.get(), comp.get(), E_CAL_OPERATION_FLAG_NONE,
                                                nullptr, nullptr, nullptr));
  }
  // The stored id is what leads the bridge to this calendar, whose title is still the old one.
  g_settings_set_string(d.get(), "calendario-id", "de-antes");
  agenda(Json::array({item("a", "Uno", 1, "10:00", "11:00")}));
  enciende();
  // The uid is the same under the new title, so the calendar was renamed and not replaced.
  EXPECT_EQ(otro.llamados("Orvesta"), std::vector<std::string>{"de-antes"});
  EXPECT_TRUE(otro.llamados("Tovel").empty());
  const auto eventos = otro.eventos("de-antes");
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].url, "orvesta://agenda/a");
  EXPECT_EQ(eventos[0].inicio, hoyMas(1, "10:00"));
}

TEST_F(Eds, SiEdsMuereCopiandoLaCopiaSiguienteAcaba) {
  Json items = Json::array();
  // Days run from 1 to 100 and then start over, so m0 and m100 share day, hours and title. Only
  // the id, and with it the address, tells such items apart, which makes a mixed-up or doubled
  // copy visible.
  for (int i = 0; i < 150; ++i)
    items.push_back(item("m" + std::to_string(i), "Muchos", 1 + i % 100, "08:00", "09:00"));
  agenda(items);
  bool hecho = false;
  cal->conecta(true, [&](std::optional<std::string>) { hecho = true; });
  ASSERT_TRUE(prueba::bombea([&] { return hecho; }, 30s));
  eds->mata();  // while the copy runs, or just after
  asienta();
  // Whatever was cut short, it is never two calendars.
  EXPECT_LE(otro.llamados("Orvesta").size(), 1u);

  Otro luego;  // the bus starts the services again for anyone who asks
  cal->copia();
  asienta();
  ASSERT_FALSE(mio().empty());
  EXPECT_EQ(luego.llamados("Orvesta"), std::vector<std::string>{mio()});
  auto eventos = luego.eventos(mio());
  EXPECT_EQ(eventos.size(), 150u) << ::testing::PrintToString(prueba::registro());
  std::set<std::string> urls;
  for (const auto& e : eventos) urls.insert(e.url);
  EXPECT_EQ(urls.size(), eventos.size());  // no copy twice

  // Gone and back between two runs, with nothing failed to tell: the next run still lands.
  eds->mata();
  items[0]["t"] = "Cambiado";
  agenda(items);
  cal->copia();
  asienta();
  Otro despues;
  eventos = despues.eventos(mio());
  EXPECT_EQ(eventos.size(), 150u);
  // Exactly one changed title among 150 events shows that the edit arrived without duplicating or
  // losing the others.
  EXPECT_EQ(std::count_if(eventos.begin(), eventos.end(),
                          [](const Otro::Evento& e) { return e.titulo == "Cambiado"; }),
            1)
      << ::testing::PrintToString(prueba::registro());
  otro = std::move(despues);
}

// Madrid's days of 23 and 25 hours inside [desde, hasta) days from today.
std::vector<int> diasDeCambio(int desde, int hasta) {
  std::vector<int> r;
  for (int i = desde; i < hasta; ++i) {
    const auto a = dias::suma(dias::inicio(std::chrono::system_clock::now()), i);
    // Measures from one local midnight to the next: 23 hours in spring and 25 in autumn both
    // differ from 24, so either kind of day is found.
    if (dias::suma(a, 1) - a != 24h) r.push_back(i);
  }
  return r;
}

TEST_F(Eds, ElEspejoYLaCopiaCruzanElCambioDeHora) {
  enciende();
  // The mirror: a night across each change keeps its own end.
  const auto cambios = diasDeCambio(-58, 298);
  // This range covers 356 days, longer than the gap between two changes of time, so it contains at
  // least one whatever day the test runs.
  ASSERT_FALSE(cambios.empty());
  std::vector<std::string> uids;
  for (int dia : cambios) {
    // Starts at 22:00 on the eve and ends at 04:00 on the day of the change, so the clocks move
    // during the event. The weekly one below falls a week before, on the day itself and a week
    // after.
    uids.push_back(
        otro.pon(vevento("noche" + std::to_string(dia), "Noche " + diaDeHoyMas(dia),
                         hora(diaDeHoyMas(dia - 1), "22:00"), hora(diaDeHoyMas(dia), "04:00"))));
    uids.push_back(
        otro.pon(vevento("semana" + std::to_string(dia), "Semana " + diaDeHoyMas(dia),
                         hora(diaDeHoyMas(dia - 7), "09:00"), hora(diaDeHoyMas(dia - 7), "10:00"),
                         "RRULE:FREQ=WEEKLY;COUNT=3\r\n")));
  }
  ASSERT_TRUE(esperaEspejo([&](const Json& j) {
    return conTitulo(j, "Noche " + diaDeHoyMas(cambios.back())).size() == 2 &&
           conTitulo(j, "Semana " + diaDeHoyMas(cambios.back())).size() == 3;
  }));
  const Json espejo = *leeJson(espejos.back());
  for (int dia : cambios) {
    const auto noche = conTitulo(espejo, "Noche " + diaDeHoyMas(dia));
    // The mirror cuts an event at midnight: the first part ends at 23:59 and the second starts at
    // 00:00 on the next day.
    ASSERT_EQ(noche.size(), 2u) << dia;
    EXPECT_EQ(noche[0]["fecha"], diaDeHoyMas(dia - 1));
    EXPECT_EQ(noche[0]["ini"], "22:00");
    EXPECT_EQ(noche[0]["fin"], "23:59");
    EXPECT_EQ(noche[1]["fecha"], diaDeHoyMas(dia));
    EXPECT_EQ(noche[1]["ini"], "00:00");
    EXPECT_EQ(noche[1]["fin"], "04:00");
    for (const Json& s : conTitulo(espejo, "Semana " + diaDeHoyMas(dia))) {
      EXPECT_EQ(s["ini"], "09:00") << s;
      EXPECT_EQ(s["fin"], "10:00") << s;
    }
  }
  for (const auto& u : uids) otro.quita(u);

  // The copy: an item across a change lands on the asked wall-clock times, and reads back equal.
  const auto enVentana = diasDeCambio(-6, 199);
  // The copies' window spans 205 days, while spring to autumn can take 210, as from 2024-03-31 to
  // 2024-10-27. On a few days of the year it therefore holds no change.
  if (enVentana.empty()) GTEST_SKIP() << "no change of time in the copies' window today";
  const int dia = enVentana.front();
  agenda(Json::array({item("verano", "Cambio", dia, "01:00", "04:00")}));
  cal->copia();
  asienta();
  auto eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].inicio, hoyMas(dia, "01:00"));
  EXPECT_EQ(eventos[0].fin, hoyMas(dia, "04:00"));
  // From 01:00 to 04:00 is three hours by the clock, which is a normal day less 21. On the day of
  // the change it is really 23 - 21 = 2 hours in spring or 25 - 21 = 4 in autumn.
  EXPECT_EQ(eventos[0].fin - eventos[0].inicio, dias::suma(dias::inicio(hoyMas(dia, "00:00")), 1) -
                                                    dias::inicio(hoyMas(dia, "00:00")) - 21h);
  const std::string uid = eventos[0].uid;
  cal->copia();
  asienta();
  eventos = otro.eventos(mio());
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].uid, uid);
}

}  // namespace
}  // namespace orvesta
