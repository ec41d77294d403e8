/*
 * Drives `Calendario` over an in-memory store and checks what it writes, removes, commits, logs
 * and mirrors. The bridge owns the store, but the fixture keeps a pointer to it to plant events,
 * switch failures on and read its counters. Wanted items go in as a list through `alinea` or as a
 * data file through `copia`. The bridge works through a queue, so a test must wait for it with
 * `espera` before looking at the store, and must then run the main loop to receive the mirror's
 * JSON in `espejos`.
 */
#include "calendar/calendario.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "calendar/dias.h"
#include "calendar/espejo.h"
#include "calendar/tienda_memoria.h"
#include "platform/formats/json.h"
#include "platform/settings/ajustes.h"
#include "store/datos.h"
#include "tests/calendar/ayuda.h"
#include "tests/comun/carpeta_temporal.h"

namespace orvesta {
namespace {
using prueba::diaDeHoyMas;
using prueba::hoyMas;
using Suyo = Calendario::Suyo;

const Cuenta kLocal{"local", Cuenta::Clase::local, "En este equipo"};

class Puente : public ::testing::Test {
 protected:
  Puente() {
    auto t = std::make_unique<TiendaMemoria>();
    // Taken before the store is moved into the bridge; it stays good for as long as `cal` lives.
    tienda = t.get();
    tienda->lasCuentas = {kLocal};
    EXPECT_TRUE(d) << "the settings' schema is in the build tree";
    // The settings are kept in memory for the whole process, so without these resets a calendar id
    // stored by one test would reach the next.
    g_settings_reset(d.get(), "calendario");
    g_settings_reset(d.get(), "calendario-id");
    cal = std::make_unique<Calendario>(std::move(t), ajustes());
    cal->alCambiar = [this](const std::string& j) { espejos.push_back(j); };
    // Log lines pile up across tests; each one starts from an empty list.
    prueba::vaciaRegistro();
  }

  void enciende() {
    bool hecho = false;
    cal->conecta(true, [&](std::optional<std::string> e) {
      EXPECT_EQ(e, std::nullopt);
      hecho = true;
    });
    // The answer arrives through the main loop, so it has to be pumped before the queue is
    // settled. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(prueba::bombea([&] { return hecho; }));
    asienta();
  }
  void alinea(const std::vector<Suyo>& lista) {
    // Queued directly, so it aligns even when the bridge was never switched on. `lista` is
    // captured by reference, which holds because `asienta` waits for the work before returning.
    cal->encola([&] { cal->alinea(lista); });
    asienta();
  }
  // Waits for the bridge's queued work and for what it handed to the main loop.
  void asienta() {
    // The order matters: queued work may post to the main loop, so draining the loop first would
    // miss what the work hands over.
    cal->espera();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  std::optional<Coleccion> mio(bool crear) {
    std::optional<Coleccion> c;
    cal->encola([&] { c = cal->mio(crear); });
    // `c` is written by the queued work and may be read only after this wait.
    cal->espera();
    return c;
  }
  // Counts only events with the current "orvesta:" scheme: those with "tovel:", with another
  // address or with none are left out.
  std::vector<Cita> copias() {
    std::vector<Cita> r;
    for (const Cita& c : tienda->guardadas)
      if (c.url && c.url->starts_with("orvesta:")) r.push_back(c);
    return r;
  }
  const Cita* copiaDe(const std::string& url) {
    // Gives the first match. The pointer leads into the store's own list, so it must not be kept
    // across a call that changes the store.
    for (const Cita& c : tienda->guardadas)
      if (c.url == url) return &c;
    return nullptr;
  }
  // An event of our calendar, as an earlier run or the user left it.
  Cita dePrueba(const std::string& url, int dia = 1, std::optional<std::string> lugar = {},
                const std::string& ini = "10:00", const std::string& fin = "11:00") {
    Cita c;
    c.coleccion = cal_id();
    c.url = url;
    c.titulo = "Viejo";
    c.inicio = hoyMas(dia, ini);
    c.fin = hoyMas(dia, fin);
    c.lugar = std::move(lugar);
    // Goes straight into the store, not through the bridge, so planted events do not show in the
    // counters of writes and commits that the tests compare.
    return tienda->pon(c);
  }
  // Our calendar, as an earlier run left it: made, and its id stored.
  std::string cal_id() {
    // Makes a calendar only when the store has none, so repeated calls plant events in the same
    // one. The id is stored too, because that is how the bridge finds its calendar again.
    if (tienda->libros.empty()) tienda->libros.push_back({{"orv", "Orvesta"}, "local", {}});
    const std::string id = tienda->libros.front().coleccion.id;
    g_settings_set_string(d.get(), "calendario-id", id.c_str());
    return id;
  }

  Objeto<GSettings> d = ajustes();
  TiendaMemoria* tienda;
  std::unique_ptr<Calendario> cal;
  std::vector<std::string> espejos;
};

// The defaults match those of `dePrueba`: day 1, 10:00 to 11:00, no place. With the title "Viejo"
// the item agrees with a planted copy and needs no write.
Suyo suyo(const std::string& id, const std::string& t, int dia = 1,
          const std::string& ini = "10:00", const std::string& fin = "11:00",
          const std::string& lugar = "") {
  return {id, t, diaDeHoyMas(dia), ini, fin, lugar};
}

TEST_F(Puente, UnEventoQueSeRepiteEsUnaCitaConSuReglaAunqueEmpieceAntesDeLaVentana) {
  // Thirty days back lies before the window of the copies, which starts seven days back; the rule
  // is what keeps this event in.
  Suyo semanal = suyo("s", "Clase", -30, "09:00", "10:00");
  semanal.repite = "FREQ=WEEKLY;BYDAY=MO,WE";
  Suyo mala = suyo("m", "Mala", 2);
  mala.repite = "esto no es una regla";
  alinea({semanal, mala, suyo("u", "Una vez", 2)});
  ASSERT_EQ(copias().size(), 2u);
  const Cita* s = copiaDe("orvesta://agenda/s");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->regla, "FREQ=WEEKLY;BYDAY=MO,WE");
  EXPECT_EQ(s->inicio, hoyMas(-30, "09:00"));
  EXPECT_EQ(copiaDe("orvesta://agenda/u")->regla, std::nullopt);
  // A rule that can't be read drops the whole item instead of copying it as a single event.
  EXPECT_EQ(copiaDe("orvesta://agenda/m"), nullptr);
  EXPECT_EQ(tienda->confirmaciones, 1);

  // The same again, with the rule spelt another way: nothing to write.
  semanal.repite = "BYDAY=MO,WE;FREQ=WEEKLY";
  // Rules are compared by what they mean: the same parts in another order are no change.
  alinea({semanal, suyo("u", "Una vez", 2)});
  EXPECT_EQ(tienda->confirmaciones, 1);
  // Another rule, then none: the one copy changes.
  semanal.repite = "FREQ=DAILY";
  alinea({semanal, suyo("u", "Una vez", 2)});
  EXPECT_EQ(copiaDe("orvesta://agenda/s")->regla, "FREQ=DAILY");
  semanal.repite.clear();
  // Without a rule the event counts by its own date, and day -30 would put it outside the window,
  // so it moves to day 3.
  semanal.fecha = diaDeHoyMas(3);
  alinea({semanal, suyo("u", "Una vez", 2)});
  ASSERT_EQ(copias().size(), 2u);
  EXPECT_EQ(copiaDe("orvesta://agenda/s")->regla, std::nullopt);
  // One commit for the first copies, one for the daily rule and one for the rule's removal; the
  // reordered rule added none.
  EXPECT_EQ(tienda->confirmaciones, 3);
}

TEST_F(Puente, LaPrimeraCopiaHaceElCalendarioYSusCitasEnUnaConfirmacion) {
  alinea({suyo("a", "Uno"), suyo("b", "Dos", 2, "09:00", "09:45", "Casa"), suyo("c", "Tres", 3)});
  ASSERT_EQ(tienda->libros.size(), 1u);
  const auto& libro = tienda->libros[0];
  EXPECT_EQ(libro.coleccion.titulo, "Orvesta");
  EXPECT_EQ(libro.cuenta, "local");
  EXPECT_EQ(libro.color.r, 0.3);
  EXPECT_EQ(libro.color.g, 0.68);
  EXPECT_EQ(libro.color.b, 0.99);
  EXPECT_EQ(libro.color.a, 1.0);
  // The new calendar and its three events go in together, so a failure can't leave one without the
  // other.
  EXPECT_EQ(tienda->confirmaciones, 1);
  ASSERT_EQ(copias().size(), 3u);
  const Cita* b = copiaDe("orvesta://agenda/b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->coleccion, libro.coleccion.id);
  EXPECT_EQ(b->titulo, "Dos");
  EXPECT_EQ(b->inicio, hoyMas(2, "09:00"));
  EXPECT_EQ(b->fin, hoyMas(2, "09:45"));
  EXPECT_EQ(b->lugar, "Casa");
  EXPECT_EQ(copiaDe("orvesta://agenda/a")->lugar, std::nullopt);  // "" is no location
  EXPECT_EQ(mio(false)->id, libro.coleccion.id);                  // its id was kept

  // The same list again writes nothing.
  alinea({suyo("a", "Uno"), suyo("b", "Dos", 2, "09:00", "09:45", "Casa"), suyo("c", "Tres", 3)});
  EXPECT_EQ(tienda->confirmaciones, 1);
  EXPECT_EQ(tienda->escritas, 3);

  // A changed title saves that one event, under the same identity.
  const std::string idDeA = copiaDe("orvesta://agenda/a")->id;
  alinea(
      {suyo("a", "Uno bis"), suyo("b", "Dos", 2, "09:00", "09:45", "Casa"), suyo("c", "Tres", 3)});
  EXPECT_EQ(tienda->confirmaciones, 2);
  EXPECT_EQ(tienda->escritas, 4);
  EXPECT_EQ(copiaDe("orvesta://agenda/a")->id, idDeA);
  EXPECT_EQ(copiaDe("orvesta://agenda/a")->titulo, "Uno bis");

  // A changed time or place too.
  alinea({suyo("a", "Uno bis", 1, "10:00", "12:00"), suyo("b", "Dos", 2, "09:00", "09:45"),
          suyo("c", "Tres", 3)});
  // Two more than the four before: "a" now ends at 12:00 and "b" lost its place, while "c" is the
  // same.
  EXPECT_EQ(tienda->escritas, 6);
  EXPECT_EQ(copiaDe("orvesta://agenda/b")->lugar, std::nullopt);

  // An item gone takes its copy with it.
  alinea({suyo("a", "Uno bis", 1, "10:00", "12:00"), suyo("b", "Dos", 2, "09:00", "09:45")});
  EXPECT_EQ(tienda->borradas, 1);
  EXPECT_EQ(copiaDe("orvesta://agenda/c"), nullptr);
  EXPECT_EQ(copias().size(), 2u);
  EXPECT_EQ(tienda->libros.size(), 1u);
}

TEST_F(Puente, UnaListaVaciaQuitaLasCopiasYNadaMas) {
  dePrueba("orvesta://agenda/a");
  dePrueba("tovel://agenda/b");
  Cita aMano = dePrueba("https://ejemplo.org/x");
  Cita sinUrl = dePrueba("x");
  // `dePrueba` gives every event an address, so it is taken away here to have one with none at
  // all.
  tienda->guardadas.back().url.reset();
  Cita lejos = dePrueba("orvesta://agenda/lejos", 250);  // outside the window: untouched
  alinea({});
  EXPECT_EQ(tienda->confirmaciones, 1);
  // The two copies inside the window go, the "tovel:" one included. The event made by hand, the
  // one without an address and the one on day 250 stay, in their order.
  EXPECT_EQ(tienda->borradas, 2);
  std::vector<std::string> quedan;
  for (const Cita& c : tienda->guardadas) quedan.push_back(c.id);
  EXPECT_EQ(quedan, (std::vector<std::string>{aMano.id, sinUrl.id, lejos.id}));
  EXPECT_EQ(tienda->libros.size(), 1u);
}

TEST_F(Puente, UnaListaVaciaSinCalendarioNoHaceNada) {
  // With no calendar there are no copies to remove, and an empty list is no reason to make one.
  alinea({});
  EXPECT_TRUE(tienda->libros.empty());
  EXPECT_EQ(tienda->confirmaciones, 0);
}

TEST_F(Puente, LasCopiasRepetidasSeQuitanYLaPrimeraQueda) {
  const Cita primera = dePrueba("orvesta://agenda/a");
  // The repeated copy is on day 2 and the wanted item on day 1, so keeping this one instead of the
  // first would cost a write.
  const Cita otra = dePrueba("orvesta://agenda/a", 2);
  alinea({suyo("a", "Viejo")});
  ASSERT_EQ(copias().size(), 1u);
  EXPECT_EQ(copias()[0].id, primera.id);
  EXPECT_EQ(tienda->borradas, 1);
  EXPECT_EQ(tienda->escritas, 0);  // the first one already agreed
  EXPECT_EQ(tienda->confirmaciones, 1);
}

TEST_F(Puente, LasCopiasViejasSeRehacenConLaDireccionNueva) {
  dePrueba("tovel://agenda/a");
  // The old address is not edited in place: the copy is removed and a new one written, hence one
  // removal and one write although the title and times agree.
  alinea({suyo("a", "Viejo")});
  ASSERT_EQ(tienda->guardadas.size(), 1u);
  EXPECT_EQ(tienda->guardadas[0].url, "orvesta://agenda/a");
  EXPECT_EQ(tienda->borradas, 1);
  EXPECT_EQ(tienda->escritas, 1);
}

TEST_F(Puente, UnLugarBorradoAManoNoSeVuelveAGuardar) {
  dePrueba("orvesta://agenda/a");                      // no location
  dePrueba("orvesta://agenda/b", 1, std::string(""));  // an empty one
  alinea({suyo("a", "Viejo"), suyo("b", "Viejo")});
  // A missing place, an empty one and the item's "" all count as equal. Otherwise each run would
  // write these two again.
  EXPECT_EQ(tienda->confirmaciones, 0);
  dePrueba("orvesta://agenda/c", 1, std::string("Casa"));
  alinea({suyo("a", "Viejo"), suyo("b", "Viejo"), suyo("c", "Viejo")});
  EXPECT_EQ(tienda->escritas, 1);
  EXPECT_EQ(copiaDe("orvesta://agenda/c")->lugar, std::nullopt);
}

TEST_F(Puente, LosIdsRarosDanSiempreLaMismaDireccion) {
  const std::vector<Suyo> lista = {suyo("a-b_1", "Guiones"), suyo("reunión·ñ", "Acentos"),
                                   suyo("x/y?z", "Barras")};
  alinea(lista);
  // Hyphen and underscore are escaped as well as "/" and "?", and "·" becomes its two UTF-8 bytes,
  // C2 and B7, while "ó" and "ñ" stay as they are. `copiaDe` compares the whole text, so the
  // escapes must match to the letter.
  EXPECT_TRUE(copiaDe("orvesta://agenda/a%2Db%5F1"));
  EXPECT_TRUE(copiaDe("orvesta://agenda/reunión%C2%B7ñ"));
  EXPECT_TRUE(copiaDe("orvesta://agenda/x%2Fy%3Fz"));
  alinea(lista);
  // The second run found all three by their addresses. An encoding that varied would have removed
  // them and written them again.
  EXPECT_EQ(tienda->confirmaciones, 1);
  EXPECT_EQ(copias().size(), 3u);
}

TEST_F(Puente, UnElementoQueNoSeEntiendeSeSaltaYSuCopiaSeVa) {
  dePrueba("orvesta://agenda/a");
  dePrueba("orvesta://agenda/b");
  // The hour "25:00" and the date "mañana" do not parse. Such items drop out of the wanted list,
  // so their copies go just as if the items had been deleted.
  alinea({{"a", "Viejo", diaDeHoyMas(1), "10:00", "25:00", ""},
          {"b", "Viejo", "mañana", "10:00", "11:00", ""},
          suyo("c", "Nuevo")});
  EXPECT_EQ(copiaDe("orvesta://agenda/a"), nullptr);
  EXPECT_EQ(copiaDe("orvesta://agenda/b"), nullptr);
  EXPECT_TRUE(copiaDe("orvesta://agenda/c"));
}

TEST_F(Puente, UnGuardadoRechazadoSeAnotaYLaCopiaAnteriorQueda) {
  const Cita a = dePrueba("orvesta://agenda/a");
  // This item parses, but its end comes before its start and saving it is refused. Unlike an item
  // that can't be read, it still counts as wanted: its old copy stays, and "b" is saved all the
  // same.
  alinea({suyo("a", "Al revés", 1, "11:00", "10:00"), suyo("b", "Bien")});
  EXPECT_EQ(prueba::registro(),
            std::vector<std::string>{"Orvesta calendario: La cita acabaría antes de empezar"});
  ASSERT_TRUE(copiaDe("orvesta://agenda/a"));
  EXPECT_EQ(copiaDe("orvesta://agenda/a")->titulo, "Viejo");
  EXPECT_TRUE(copiaDe("orvesta://agenda/b"));
  EXPECT_EQ(tienda->borradas, 0);
}

TEST_F(Puente, UnaConfirmacionFallidaSeAnotaYLaTiendaSeReinicia) {
  tienda->fallaConfirma = "El disco está lleno";
  alinea({suyo("a", "Uno")});
  EXPECT_EQ(prueba::registro(),
            std::vector<std::string>{"Orvesta calendario: El disco está lleno"});
  // The reset throws away the changes left pending by the failed commit, so they can't leak into
  // the next one.
  EXPECT_EQ(tienda->reinicios, 1);
  EXPECT_TRUE(copias().empty());
  tienda->fallaConfirma.reset();
  alinea({suyo("a", "Uno")});  // the next run starts from what the calendar really holds
  EXPECT_EQ(copias().size(), 1u);
}

TEST_F(Puente, UnaQuitaFallidaCuentaComoCambio) {
  dePrueba("orvesta://agenda/a");
  // With removals refused, the new item is still written and committed. The empty list that
  // follows has nothing to write, only copies to remove.
  tienda->fallaQuita = "no";
  alinea({suyo("b", "Nuevo")});
  tienda->fallaQuita.reset();
  EXPECT_EQ(tienda->confirmaciones, 1);
  alinea({});
  EXPECT_EQ(tienda->confirmaciones, 2);  // a removal alone is worth a commit
}

TEST_F(Puente, SiNoSeLeenLasCopiasNoSeTocaNada) {
  alinea({suyo("a", "Uno")});
  // A failed read must not pass for an empty calendar: "a" would then be copied a second time. The
  // empty list is tried as well, and neither run commits.
  tienda->fallaLectura = true;  // the store went away
  alinea({suyo("a", "Uno"), suyo("b", "Dos")});
  alinea({});
  EXPECT_EQ(tienda->confirmaciones, 1);
  tienda->fallaLectura = false;
  alinea({suyo("a", "Uno"), suyo("b", "Dos")});
  EXPECT_EQ(copias().size(), 2u);  // nothing copied twice
}

TEST_F(Puente, SiNoSeLeeLaTiendaElEspejoQuedaComoEstaba) {
  enciende();
  espejos.clear();
  tienda->fallaLectura = true;
  cal->lee();
  asienta();
  // No call at all is expected; a "[]" here would wipe a mirror that may still be right.
  EXPECT_TRUE(espejos.empty());
}

TEST_F(Puente, LosElementosFueraDeLaVentanaNoSeCopian) {
  alinea({suyo("a", "Lejos", 201), suyo("b", "Antes", -8), suyo("c", "Cerca", 199)});
  alinea({suyo("a", "Lejos", 201), suyo("b", "Antes", -8), suyo("c", "Cerca", 199)});
  ASSERT_EQ(copias().size(), 1u);  // else every run would add one more copy of each
  EXPECT_EQ(copias()[0].url, "orvesta://agenda/c");
}

// The window of our copies runs from the start of the day a week back to the start of day 200:
// its first and last days take part, the days just outside never do.
TEST_F(Puente, LaVentanaDeLasCopiasVaDeHaceSieteDiasAlDia199) {
  struct Caso {
    const char* id;
    int dia;
    const char* ini;
    const char* fin;
    bool dentro;
  };
  // The cases come in pairs on either side of a limit: 23:59 on day -8 against 00:00 on day -7,
  // and 23:59 on day 199 against 00:00 on day 200.
  const Caso casos[] = {
      {"antes", -8, "23:00", "23:59", false},
      {"primero", -7, "00:00", "00:30", true},
      {"ultimo", 199, "23:00", "23:59", true},
      {"despues", 200, "00:00", "00:30", false},
  };
  std::vector<Suyo> lista;
  for (const Caso& c : casos) lista.push_back(suyo(c.id, c.id, c.dia, c.ini, c.fin));
  alinea(lista);
  for (const Caso& c : casos)
    EXPECT_EQ(copiaDe(std::string("orvesta://agenda/") + c.id) != nullptr, c.dentro) << c.id;

  // Copies left by an earlier run: those inside are found (and go with an empty list), those
  // outside are left alone.
  for (const Caso& c : casos)
    if (!c.dentro) dePrueba(std::string("orvesta://agenda/") + c.id, c.dia, {}, c.ini, c.fin);
  // The store now holds the two inside copies made by the first run and the two outside ones
  // planted above. The expectation turns round: only those outside remain.
  alinea({});
  for (const Caso& c : casos)
    EXPECT_EQ(copiaDe(std::string("orvesta://agenda/") + c.id) != nullptr, !c.dentro) << c.id;
}

TEST_F(Puente, MioEligeLaCuenta) {
  // The order of choice: first a CalDAV account with "icloud" in its name in any case, then the
  // account of the default calendar, then the local one. In the first case "i" wins over the
  // default "t" and over "i2", which comes later in the list.
  struct Caso {
    const char* nombre;
    std::vector<Cuenta> cuentas;
    std::optional<std::string> porOmision;
    std::optional<std::string> elegida;
  } casos[] = {
      {"la de iCloud, en cualquier caja",
       {{"t", Cuenta::Clase::caldav, "Trabajo"},
        {"i", Cuenta::Clase::caldav, "Mi ICLOUD"},
        {"i2", Cuenta::Clase::caldav, "icloud 2"},
        kLocal},
       "t",
       "i"},
      {"una CalDAV sin iCloud no: la del calendario por omisión",
       {{"t", Cuenta::Clase::caldav, "Trabajo"}, kLocal},
       "t",
       "t"},
      {"iCloud que no es CalDAV no cuenta",
       {{"o", Cuenta::Clase::otra, "iCloud"}, kLocal},
       std::nullopt,
       "local"},
      {"la local", {{"t", Cuenta::Clase::caldav, "Trabajo"}, kLocal}, std::nullopt, "local"},
      {"ninguna", {{"t", Cuenta::Clase::caldav, "Trabajo"}}, std::nullopt, std::nullopt},
  };
  for (const Caso& c : casos) {
    // The id stored by the previous case now leads nowhere, so `mio(true)` has to choose an
    // account and make a calendar again.
    tienda->libros.clear();
    tienda->lasCuentas = c.cuentas;
    tienda->porOmision = c.porOmision;
    const auto hecho = mio(true);
    EXPECT_EQ(hecho.has_value(), c.elegida.has_value()) << c.nombre;
    if (c.elegida) {
      ASSERT_EQ(tienda->libros.size(), 1u) << c.nombre;
      EXPECT_EQ(tienda->libros[0].cuenta, *c.elegida) << c.nombre;
    } else {
      // With no account to choose, no calendar may be left behind.
      EXPECT_TRUE(tienda->libros.empty()) << c.nombre;
    }
  }
}

TEST_F(Puente, MioEncuentraElGuardadoORehaceElBorrado) {
  EXPECT_EQ(mio(false), std::nullopt);  // never made: nothing, and nothing made
  EXPECT_TRUE(tienda->libros.empty());
  const auto primero = mio(true);
  ASSERT_TRUE(primero);
  EXPECT_EQ(mio(true)->id, primero->id);  // found again, not made twice
  EXPECT_EQ(tienda->libros.size(), 1u);

  tienda->libros.clear();  // the user deleted it
  // The stored id no longer matches a calendar. Asking without leave to create gives nothing; only
  // `mio(true)` makes another and stores its id.
  EXPECT_EQ(mio(false), std::nullopt);
  const auto segundo = mio(true);
  ASSERT_TRUE(segundo);
  EXPECT_NE(segundo->id, primero->id);
  EXPECT_EQ(mio(false)->id, segundo->id);  // the new id replaced the old one
}

TEST_F(Puente, MioRenombraSoloElViejoTovel) {
  const auto c = mio(true);
  // Only the exact title "Tovel" is renamed; a lower-case one or a longer one may be the user's
  // own choice and is left alone.
  for (const auto& [antes, despues] : std::vector<std::pair<std::string, std::string>>{
           {"Tovel", "Orvesta"}, {"tovel", "tovel"}, {"Mi Tovel", "Mi Tovel"}, {"Casa", "Casa"}}) {
    tienda->libros[0].coleccion.titulo = antes;
    EXPECT_EQ(mio(false)->titulo, despues) << antes;
    EXPECT_EQ(tienda->libros[0].coleccion.titulo, despues) << antes;
  }
  tienda->libros[0].coleccion.titulo = "Tovel";
  tienda->fallaRenombra = "sin permiso";
  EXPECT_EQ(mio(false)->id, c->id);  // a failed rename is ignored: the calendar is still used
  EXPECT_TRUE(prueba::registro().empty());
}

TEST_F(Puente, UnaCreacionFallidaSeAnota) {
  tienda->fallaCrea = "La cuenta no admite calendarios";
  EXPECT_EQ(mio(true), std::nullopt);
  EXPECT_EQ(prueba::registro(),
            std::vector<std::string>{"Orvesta calendario: La cuenta no admite calendarios"});
  // Creation still fails here, so there is no calendar to hold the item and nothing may be
  // written.
  alinea({suyo("a", "Uno")});
  EXPECT_TRUE(tienda->guardadas.empty());
}

// Switching on and off, reading the mirror, and the copy from the data file.

TEST_F(Puente, SinEncenderNoHaceNada) {
  cal->arranca();
  EXPECT_FALSE(cal->activo());
  cal->lee();
  cal->copia();
  cal->espera();
  tienda->cambia();
  // The condition never holds, so the loop simply runs for 50 ms, time enough for an unwanted
  // mirror to show up.
  prueba::bombea([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(espejos.empty());
}

TEST_F(Puente, EncenderSinPermisoContestaElTexto) {
  tienda->permiso = false;
  std::optional<std::string> respuesta;
  bool hecho = false;
  cal->conecta(true, [&](std::optional<std::string> e) {
    respuesta = e;
    hecho = true;
  });
  ASSERT_TRUE(prueba::bombea([&] { return hecho; }));
  EXPECT_EQ(respuesta, Calendario::kSinPermiso);
  EXPECT_FALSE(cal->activo());
  // Compared with the literal text as well as the constant, so a change of wording has to be made
  // here too.
  EXPECT_EQ(respuesta,
            "Sin permiso. Actívalo en Ajustes del Sistema, Privacidad y seguridad, Calendarios");
}

TEST_F(Puente, EncendidoLeeLosCalendariosYSigueSusCambios) {
  Cita ajena;
  ajena.coleccion = "otro";
  ajena.titulo = "Dentista";
  ajena.lugar = "Calle Mayor";
  ajena.inicio = hoyMas(2, "17:00");
  ajena.fin = hoyMas(2, "18:00");
  tienda->pon(ajena);
  Cita vieja = ajena;  // outside the window
  // Sixty-one days back is too old for the mirror: the text expected below holds the other event
  // alone.
  vieja.inicio = hoyMas(-61, "10:00");
  vieja.fin = hoyMas(-61, "11:00");
  tienda->pon(vieja);
  cal->arranca();
  enciende();
  EXPECT_TRUE(cal->activo());
  ASSERT_TRUE(prueba::bombea([&] { return !espejos.empty(); }));
  // The whole text is compared, so the order of the keys and the numbering of the ids count as
  // well as the values.
  EXPECT_EQ(
      espejos.back(),
      R"([{"fecha":")" + diaDeHoyMas(2) +
          R"(","fin":"18:00","id":"apple0","ini":"17:00","lugar":"Calle Mayor","t":"Dentista","todoDia":false}])");
  ajena.titulo = "Dentista (cambiada)";
  ajena.id.clear();
  tienda->pon(ajena);
  // The mirror is appended to, not replaced, so a longer list is the sign that the store's change
  // was read.
  const auto antes = espejos.size();
  tienda->cambia();
  ASSERT_TRUE(prueba::bombea([&] { return espejos.size() > antes; }));
  EXPECT_NE(espejos.back().find("Dentista (cambiada)"), std::string::npos);
}

TEST_F(Puente, AlArrancarSinPermisoElEspejoSeVacia) {
  enciende();
  espejos.clear();
  tienda->permiso = false;  // withdrawn in the system's settings
  cal->arranca();
  ASSERT_TRUE(prueba::bombea([&] { return !espejos.empty(); }));
  // One empty list and nothing after it, so events read under the old permission do not linger in
  // the page.
  EXPECT_EQ(espejos, std::vector<std::string>{"[]"});
  EXPECT_FALSE(cal->activo());
}

TEST_F(Puente, ApagarQuitaLasCopiasGuardaElCalendarioYVaciaElEspejo) {
  enciende();
  alinea({suyo("a", "Uno"), suyo("b", "Dos")});
  Cita aMano = dePrueba("https://ejemplo.org");
  espejos.clear();
  // Starts with a text so that finding it empty later proves the callback ran.
  std::optional<std::string> respuesta = "sin respuesta";
  cal->conecta(false, [&](std::optional<std::string> e) { respuesta = e; });
  ASSERT_TRUE(prueba::bombea([&] { return !espejos.empty(); }));
  EXPECT_EQ(respuesta, std::nullopt);
  EXPECT_EQ(espejos, std::vector<std::string>{"[]"});
  EXPECT_TRUE(copias().empty());
  // Only the copies go: the event added by hand stays, and so does the calendar that holds it.
  ASSERT_EQ(tienda->guardadas.size(), 1u);
  EXPECT_EQ(tienda->guardadas[0].id, aMano.id);
  EXPECT_EQ(tienda->libros.size(), 1u);
  EXPECT_FALSE(cal->activo());
  // The count after switching off; copying and reading from here on must not raise it.
  const int confirmaciones = tienda->confirmaciones;
  cal->copia();  // switched off: no copy
  cal->lee();
  cal->espera();
  EXPECT_EQ(tienda->confirmaciones, confirmaciones);

  // On again: the copies come back into the same calendar.
  enciende();
  alinea({suyo("a", "Uno")});
  EXPECT_EQ(tienda->libros.size(), 1u);
  EXPECT_EQ(copias().size(), 1u);
}

TEST_F(Puente, ApagarSinPermisoNoTocaElCalendario) {
  enciende();
  alinea({suyo("a", "Uno")});
  tienda->permiso = false;
  espejos.clear();
  bool hecho = false;
  cal->conecta(false, [&](std::optional<std::string> e) {
    EXPECT_EQ(e, std::nullopt);
    hecho = true;
  });
  ASSERT_TRUE(prueba::bombea([&] { return hecho; }));
  EXPECT_EQ(espejos, std::vector<std::string>{"[]"});
  // Without permission the calendar can't be touched, so the copy stays behind. Switching off
  // still answers without an error and empties the mirror.
  EXPECT_EQ(copias().size(), 1u);
}

// The agenda of a test core's data: one item tomorrow, with `extra` keys beside its own.
Json agendaDeUno(const Json& extra = Json::object()) {
  Json item = {{"id", "a"},      {"t", "Uno"},     {"fecha", diaDeHoyMas(1)},
               {"ini", "10:00"}, {"fin", "11:00"}, {"lugar", ""}};
  // Keys in `extra` are added to the item, or replace its own where the names match.
  item.update(extra);
  return Json::array({item});
}

TEST_F(Puente, CopiaLoQueDiceElNucleo) {
  prueba::vaciaCarpetaDeDatos();
  enciende();
  // The item carries a key that the bridge does not use; it must be copied regardless.
  const Json agenda = agendaDeUno({{"otra", 1}});
  Datos::escribe(Json{{"rev", 1}, {"agenda", agenda}}.dump());
  cal->copia();
  cal->espera();
  ASSERT_EQ(copias().size(), 1u);
  EXPECT_EQ(copias()[0].titulo, "Uno");

  // An answer that does not decode, or none at all, leaves the calendar alone.
  for (const Json& malo : {Json{{"rev", 2}, {"agenda", {{{"id", "a"}}}}}, Json{{"rev", 3}},
                           Json{{"rev", 4}, {"agenda", "[]"}}}) {
    Datos::escribe(malo.dump());
    cal->copia();
    cal->espera();
    EXPECT_EQ(copias().size(), 1u) << malo;
  }
  prueba::vaciaCarpetaDeDatos();  // no data file
  cal->copia();
  cal->espera();
  EXPECT_EQ(copias().size(), 1u);
}

// A core that never returns holds the bridge's thread until its time limit, never the caller;
// the same data are not handed to it again.
TEST_F(Puente, LaCopiaNoEsperaAlNucleo) {
  prueba::vaciaCarpetaDeDatos();
  enciende();
  const Json agenda = agendaDeUno();
  Datos::escribe(Json{{"rev", 1}, {"bucle", true}, {"agenda", agenda}}.dump());
  prueba::vaciaRegistro();
  // The first pass runs into the time limit and logs one line. The second finds the same data,
  // skips them and logs nothing.
  for (bool seIntenta : {true, false}) {
    const auto inicio = std::chrono::steady_clock::now();
    cal->copia();
    // Only the call itself is timed; the wait for the core falls in `espera`, just below.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1)) << seIntenta;
    cal->espera();
    EXPECT_TRUE(copias().empty());
    EXPECT_EQ(prueba::registro().size(), seIntenta ? 1u : 0u) << seIntenta;
    prueba::vaciaRegistro();
  }
  // Other data are tried again.
  Datos::escribe(Json{{"rev", 2}, {"agenda", agenda}}.dump());
  cal->copia();
  cal->espera();
  ASSERT_EQ(copias().size(), 1u);
  EXPECT_EQ(copias()[0].titulo, "Uno");
}

TEST_F(Puente, CopiaYEspejoAlrededorDelCambioDeHora) {
  // Whole local days in Madrid across the changes, whatever today is: the copies land on the
  // wall-clock times asked for, and the mirror of an event across the change reads back the same.
  enciende();
  alinea({{"p", "Primavera", "2027-03-28", "01:30", "03:30", ""},
          {"o", "Otoño", "2026-10-25", "01:30", "03:30", ""}});
  for (const char* url : {"orvesta://agenda/p", "orvesta://agenda/o"}) {
    // The dates are fixed while the window moves with today, so a copy may rightly be absent; its
    // times are checked only when it exists.
    if (const Cita* c = copiaDe(url)) {
      const std::string ini = dias::texto(*c->inicio), fin = dias::texto(*c->fin);
      // From "yyyy-MM-dd HH:mm", position 11 on is the time. The same 01:30 to 03:30 lasts one
      // real hour in March, when 02:00 becomes 03:00, and three in October, when 03:00 goes back
      // to 02:00.
      EXPECT_EQ(ini.substr(11), "01:30") << url;
      EXPECT_EQ(fin.substr(11), "03:30") << url;
    }
  }
  Cita noche;
  noche.titulo = "Noche";
  noche.inicio = prueba::en("2027-03-27 22:00");
  noche.fin = prueba::en("2027-03-28 04:00");
  // An event that crosses midnight becomes one entry per day: the first closes at 23:59, the
  // second opens at 00:00, and each gets its own number in the id. The hour lost that night must
  // not shift the 04:00 end.
  EXPECT_EQ(
      espejo::texto({noche}, prueba::en("2027-03-01 00:00")),
      R"([{"fecha":"2027-03-27","fin":"23:59","id":"apple0","ini":"22:00","lugar":"","t":"Noche","todoDia":false},{"fecha":"2027-03-28","fin":"04:00","id":"apple1","ini":"00:00","lugar":"","t":"Noche","todoDia":false}])");
}

}  // namespace
}  // namespace orvesta
