/*
 * Feeds iCalendar events to ical::citas and checks the appointments and component pointers it
 * hands to its callback, then goes the other way with ical::componente, which writes an
 * appointment as an event. evento parses the text, and lee gathers what a window yields. uno wraps
 * a written component so that it can be read back along the same path. The components belong to
 * the vectors of Objeto, and a Leida only borrows one, so its pointer is good for as long as that
 * vector lives. Expected times are local, and the cases need Madrid as the local zone.
 */
#include "calendar/ical.h"

#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "calendar/dias.h"
#include "tests/calendar/ayuda.h"

namespace orvesta {
namespace {
using namespace std::chrono_literals;
using prueba::en;

// A calendar's own zones, as the store keeps them, before the built-in ones.
ICalTimezone* zonaDeCalendario(const gchar* tzid, gpointer, GCancellable*, GError**) {
  // A name outside the built-in zones, which resolves only if the reader asks this function. 10:00
  // there is 11:00 in Madrid, as one case below expects.
  if (std::string_view(tzid) == "Hora de Canarias")
    return i_cal_timezone_get_builtin_timezone("Atlantic/Canary");
  // Null for a name that is not built in, such as Zona/Inexistente; the event is then expected to
  // be read in local time.
  return i_cal_timezone_get_builtin_timezone(tzid);
}
constexpr ical::Zonas kZonas{zonaDeCalendario, nullptr};

// cuerpo must end its last property with a line break, since END:VEVENT is joined straight onto
// it.
Objeto<ICalComponent> evento(const std::string& cuerpo) {
  const std::string ics = "BEGIN:VEVENT\r\n" + cuerpo + "END:VEVENT\r\n";
  Objeto<ICalComponent> c(i_cal_component_new_from_string(ics.c_str()));
  EXPECT_TRUE(c) << ics;
  return c;
}

struct Leida {
  Cita cita;
  // The component that the appointment stands for in full, or null when it is one occurrence
  // worked out from a repeating event.
  ICalComponent* componente;
};

// What the store's reading of these events in [desde, hasta) hands over.
std::vector<Leida> lee(const std::vector<Objeto<ICalComponent>>& eventos, fecha::Instante desde,
                       fecha::Instante hasta) {
  std::vector<ICalComponent*> componentes;
  for (const auto& e : eventos) componentes.push_back(e.get());
  std::vector<Leida> r;
  ical::citas(componentes, "cal", desde, hasta, kZonas, [&](Cita c, ICalComponent* componente) {
    r.push_back({std::move(c), componente});
  });
  return r;
}

// The window is the whole of 2027, where the dates of these tests fall.
std::vector<Leida> lee(const std::vector<Objeto<ICalComponent>>& eventos) {
  return lee(eventos, en("2027-01-01 00:00"), en("2028-01-01 00:00"));
}

std::vector<Leida> leeUno(const std::string& cuerpo) {
  // This vector owns the component and is gone on return, so a caller may compare componente with
  // null but must not read through it.
  std::vector<Objeto<ICalComponent>> eventos;
  eventos.push_back(evento(cuerpo));
  return lee(eventos);
}

TEST(Ical, UnEventoSinRepeticionSeLeeEntero) {
  // Expected times are local: 08:00 UTC in May is 10:00. Days and hours are counted differently
  // across the change on 2027-03-28, when 02:00 becomes 03:00. A week of whole days from 25 March
  // still ends at midnight on 1 April, while three hours from 01:00 end at 05:00.
  struct Caso {
    const char* que;
    std::string cuerpo;
    fecha::Instante inicio, fin;
    bool todoDia = false;
  } casos[] = {
      {"en una zona con nombre",
       "DTSTART;TZID=Europe/Madrid:20270503T100000\r\nDTEND;TZID=Europe/Madrid:20270503T113000\r\n",
       en("2027-05-03 10:00"), en("2027-05-03 11:30")},
      {"en UTC", "DTSTART:20270503T080000Z\r\nDTEND:20270503T090000Z\r\n", en("2027-05-03 10:00"),
       en("2027-05-03 11:00")},
      {"flotante, en la hora local", "DTSTART:20270503T100000\r\nDTEND:20270503T110000\r\n",
       en("2027-05-03 10:00"), en("2027-05-03 11:00")},
      {"en una zona del propio calendario",
       "DTSTART;TZID=Hora de Canarias:20270503T100000\r\n"
       "DTEND;TZID=Hora de Canarias:20270503T110000\r\n",
       en("2027-05-03 11:00"), en("2027-05-03 12:00")},
      {"en una zona que nadie conoce, en la hora local",
       "DTSTART;TZID=Zona/Inexistente:20270503T100000\r\n"
       "DTEND;TZID=Zona/Inexistente:20270503T110000\r\n",
       en("2027-05-03 10:00"), en("2027-05-03 11:00")},
      {"de días enteros", "DTSTART;VALUE=DATE:20270503\r\nDTEND;VALUE=DATE:20270505\r\n",
       en("2027-05-03 00:00"), en("2027-05-05 00:00"), true},
      {"de un día entero sin fin", "DTSTART;VALUE=DATE:20270503\r\n", en("2027-05-03 00:00"),
       en("2027-05-04 00:00"), true},
      {"de una semana de días, a través del cambio de hora",
       "DTSTART;VALUE=DATE:20270325\r\nDURATION:P1W\r\n", en("2027-03-25 00:00"),
       en("2027-04-01 00:00"), true},
      {"con duración, que cuenta horas reales a través del cambio de hora",
       "DTSTART;TZID=Europe/Madrid:20270328T010000\r\nDURATION:PT3H\r\n", en("2027-03-28 01:00"),
       en("2027-03-28 05:00")},
      {"sin fin ni duración, que acaba al empezar", "DTSTART:20270503T080000Z\r\n",
       en("2027-05-03 10:00"), en("2027-05-03 10:00")},
  };
  for (const Caso& c : casos) {
    const auto leidas = leeUno("UID:uno\r\nSUMMARY:Algo\r\n" + c.cuerpo);
    ASSERT_EQ(leidas.size(), 1u) << c.que;
    const Cita& cita = leidas[0].cita;
    EXPECT_EQ(cita.inicio, c.inicio) << c.que;
    EXPECT_EQ(cita.fin, c.fin) << c.que;
    EXPECT_EQ(cita.todoDia, c.todoDia) << c.que;
    // Without a recurrence the second part of the identity is empty.
    EXPECT_EQ(cita.id, ical::id("uno", "")) << c.que;
    EXPECT_EQ(cita.coleccion, "cal") << c.que;
    // An event that does not repeat is handed over with its component, unlike the occurrences of a
    // repeating one.
    EXPECT_NE(leidas[0].componente, nullptr) << c.que;
  }
}

TEST(Ical, TituloLugarYDireccionSoloSiLosHay) {
  const std::string horas = "DTSTART:20270503T080000Z\r\nDTEND:20270503T090000Z\r\n";
  auto leidas = leeUno(
      "UID:a\r\nSUMMARY:Dentista\r\nLOCATION:Calle Mayor\r\n"
      "URL:https://ejemplo.org/cita\r\n" +
      horas);
  ASSERT_EQ(leidas.size(), 1u);
  EXPECT_EQ(leidas[0].cita.titulo, "Dentista");
  EXPECT_EQ(leidas[0].cita.lugar, "Calle Mayor");
  EXPECT_EQ(leidas[0].cita.url, "https://ejemplo.org/cita");

  // Absent properties must come out as nullopt, not as empty strings.
  leidas = leeUno("UID:b\r\n" + horas);
  ASSERT_EQ(leidas.size(), 1u);
  EXPECT_EQ(leidas[0].cita.titulo, std::nullopt);
  EXPECT_EQ(leidas[0].cita.lugar, std::nullopt);
  EXPECT_EQ(leidas[0].cita.url, std::nullopt);

  // A component without a start is no event to show.
  EXPECT_TRUE(leeUno("UID:c\r\nSUMMARY:Sin fecha\r\n").empty());
}

TEST(Ical, UnaRepeticionSaleEnSusOcurrenciasDentroDeLaVentana) {
  std::vector<Objeto<ICalComponent>> eventos;
  // Weekly across the spring change of time: every occurrence at 19:00 local.
  eventos.push_back(
      evento("UID:yoga\r\nSUMMARY:Yoga\r\nDTSTART;TZID=Europe/Madrid:20270322T190000\r\n"
             "DTEND;TZID=Europe/Madrid:20270322T200000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"));
  auto leidas = lee(eventos);
  ASSERT_EQ(leidas.size(), 4u);
  std::set<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    const Cita& c = leidas[i].cita;
    // The dates are 22 and 29 March, 5 and 12 April. suma steps by calendar days and so lands on
    // local midnight; none of these days has a clock change, so adding 19 hours gives 19:00 on
    // both sides of it.
    const auto dia = dias::suma(en("2027-03-22 00:00"), 7 * i);
    EXPECT_EQ(c.inicio, dia + 19h) << i;
    EXPECT_EQ(c.fin, dia + 20h) << i;
    EXPECT_EQ(c.titulo, "Yoga");
    // The occurrences share the event's uid and differ in the second part, which is what makes the
    // four ids distinct.
    EXPECT_EQ(ical::partes(c.id).first, "yoga");
    EXPECT_FALSE(ical::partes(c.id).second.empty());
    EXPECT_EQ(leidas[i].componente, nullptr);  // no occurrence is all of the event
    ids.insert(c.id);
  }
  EXPECT_EQ(ids.size(), 4u);

  // Leaves out 22 March before the window and 12 April after it. COUNT still runs from the event's
  // own start, not from the window's.
  leidas = lee(eventos, en("2027-03-28 00:00"), en("2027-04-06 00:00"));
  ASSERT_EQ(leidas.size(), 2u);
  EXPECT_EQ(leidas[0].cita.inicio, en("2027-03-29 19:00"));
  EXPECT_EQ(leidas[1].cita.inicio, en("2027-04-05 19:00"));
}

TEST(Ical, LaOcurrenciaCambiadaSaleUnaVezComoSuya) {
  std::vector<Objeto<ICalComponent>> eventos;
  eventos.push_back(
      evento("UID:reunion\r\nSUMMARY:Reunión\r\nDTSTART;TZID=Europe/Madrid:20270503T100000\r\n"
             "DTEND;TZID=Europe/Madrid:20270503T110000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"));
  // Replaces the occurrence of 10 May at 10:00 and moves it to 12:00. The series alone gives 3, 10
  // and 17 May, so the total stays at three: a fourth would mean the replaced occurrence had come
  // out as well.
  eventos.push_back(
      evento("UID:reunion\r\nSUMMARY:Movida\r\nRECURRENCE-ID;TZID=Europe/Madrid:20270510T100000\r\n"
             "DTSTART;TZID=Europe/Madrid:20270510T120000\r\nDTEND;TZID=Europe/"
             "Madrid:20270510T130000\r\n"));
  const auto leidas = lee(eventos);
  ASSERT_EQ(leidas.size(), 3u);
  // Keyed by start so that the test does not depend on the order of delivery. emplace drops a
  // repeated start, which the size check would then reveal.
  std::map<fecha::Instante, Leida> porInicio;
  for (const Leida& l : leidas) porInicio.emplace(*l.cita.inicio, l);
  ASSERT_EQ(porInicio.size(), 3u);
  EXPECT_EQ(porInicio.at(en("2027-05-03 10:00")).cita.titulo, "Reunión");
  EXPECT_EQ(porInicio.at(en("2027-05-17 10:00")).cita.titulo, "Reunión");
  const Leida& movida = porInicio.at(en("2027-05-10 12:00"));
  EXPECT_EQ(movida.cita.titulo, "Movida");
  EXPECT_EQ(movida.cita.fin, en("2027-05-10 13:00"));
  // The identity keeps the original time, 10:00, and not the new one, so it still tells which
  // occurrence was changed.
  EXPECT_EQ(movida.cita.id, ical::id("reunion", "20270510T100000"));
  // A changed occurrence has a component of its own, so it comes with that one and not with null.
  EXPECT_EQ(movida.componente, eventos[1].get());
}

TEST(Ical, LasOcurrenciasGuardanLaLongitudDelEvento) {
  // Whole days stay whole days; hours stay real hours, so a night across the change of time
  // ends an hour later on the clock.
  std::vector<Objeto<ICalComponent>> eventos;
  // The second occurrence, 28 March, lasts 23 real hours and must still end at the next midnight.
  eventos.push_back(
      evento("UID:dia\r\nDTSTART;VALUE=DATE:20270321\r\nDTEND;VALUE=DATE:20270322\r\n"
             "RRULE:FREQ=WEEKLY;COUNT=2\r\n"));
  // Three hours from 01:00 end at 04:00 on the 27th and the 29th, but at 05:00 on the 28th, when
  // the clock skips an hour.
  eventos.push_back(
      evento("UID:noche\r\nDTSTART;TZID=Europe/Madrid:20270327T010000\r\n"
             "DTEND;TZID=Europe/Madrid:20270327T040000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"));
  const auto leidas = lee(eventos);
  std::vector<std::pair<fecha::Instante, fecha::Instante>> dias, noches;
  // Splits by uid, so the order between the two events does not matter, while the order within
  // each one is still compared.
  for (const Leida& l : leidas)
    (ical::partes(l.cita.id).first == "dia" ? dias : noches)
        .emplace_back(*l.cita.inicio, *l.cita.fin);
  EXPECT_EQ(dias, (std::vector<std::pair<fecha::Instante, fecha::Instante>>{
                      {en("2027-03-21 00:00"), en("2027-03-22 00:00")},
                      {en("2027-03-28 00:00"), en("2027-03-29 00:00")}}));
  EXPECT_EQ(noches, (std::vector<std::pair<fecha::Instante, fecha::Instante>>{
                        {en("2027-03-27 01:00"), en("2027-03-27 04:00")},
                        {en("2027-03-28 01:00"), en("2027-03-28 05:00")},
                        {en("2027-03-29 01:00"), en("2027-03-29 04:00")}}));
  for (const Leida& l : leidas)
    EXPECT_EQ(l.cita.todoDia, ical::partes(l.cita.id).first == "dia") << l.cita.id;
}

// Takes over the component. Passed directly to lee, the vector dies with that expression, so
// afterwards the tests read the appointment and leave its componente alone.
std::vector<Objeto<ICalComponent>> uno(Objeto<ICalComponent> c) {
  std::vector<Objeto<ICalComponent>> v;
  v.push_back(std::move(c));
  return v;
}

// Counting catches what reading one value would miss: 0 shows that a property was removed, and 1
// that the new one did not land beside the old.
int cuantas(ICalComponent* c, ICalPropertyKind tipo) {
  return i_cal_component_count_properties(c, tipo);
}

TEST(Ical, UnaCitaNuevaSeEscribeEnUtcYSeLeeIgual) {
  Cita nueva;
  nueva.coleccion = "cal";
  nueva.url = "orvesta://agenda/a";
  nueva.titulo = "Uno";
  nueva.lugar = "Casa";
  // From 01:00 to 04:00 across the change is two real hours, 00:00 to 02:00 in UTC, so a wrong
  // offset at either end would show when it is read back.
  nueva.inicio = en("2027-03-28 01:00");
  nueva.fin = en("2027-03-28 04:00");
  // Null says there is no earlier event to start from, so a fresh uid is expected.
  auto c = ical::componente(nueva, nullptr);
  ASSERT_TRUE(c);
  // Copied into a string because the component is moved away below and the uid is needed after
  // that.
  const std::string uid = i_cal_component_get_uid(c.get());
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(cuantas(c.get(), I_CAL_DTSTAMP_PROPERTY), 1);
  Objeto<ICalTime> inicio(i_cal_component_get_dtstart(c.get()));
  EXPECT_TRUE(i_cal_time_is_utc(inicio.get()));

  const auto leidas = lee(uno(std::move(c)));
  ASSERT_EQ(leidas.size(), 1u);
  const Cita& leida = leidas[0].cita;
  EXPECT_EQ(leida.id, ical::id(uid, ""));
  EXPECT_EQ(leida.url, nueva.url);
  EXPECT_EQ(leida.titulo, nueva.titulo);
  EXPECT_EQ(leida.lugar, nueva.lugar);
  EXPECT_EQ(leida.inicio, nueva.inicio);
  EXPECT_EQ(leida.fin, nueva.fin);
  EXPECT_FALSE(leida.todoDia);

  // Each new event is an event of its own.
  auto otra = ical::componente(nueva, nullptr);
  EXPECT_NE(uid, i_cal_component_get_uid(otra.get()));
}

TEST(Ical, UnaCitaCambiadaConservaLoDemasDeSuEvento) {
  // It carries DURATION, while the change writes an end. iCalendar does not allow both in one
  // event, so DURATION has to go when DTEND comes in.
  auto leido = evento(
      "UID:suyo\r\nSUMMARY:Viejo\r\nDESCRIPTION:Notas\r\nLOCATION:Sala\r\n"
      "URL:orvesta://agenda/b\r\nDTSTART;TZID=Europe/Madrid:20270503T100000\r\nDURATION:PT1H\r\n");
  Cita cambiada;
  cambiada.titulo = "Nuevo";
  cambiada.inicio = en("2027-05-04 09:00");
  cambiada.fin = en("2027-05-04 09:30");
  // The second argument is the event to build on: its uid and description must survive, while
  // title, place and times come from the appointment.
  auto c = ical::componente(cambiada, leido.get());
  ASSERT_TRUE(c);
  EXPECT_STREQ(i_cal_component_get_uid(c.get()), "suyo");
  EXPECT_STREQ(i_cal_component_get_description(c.get()), "Notas");
  // The two fields left unset behave differently: no lugar removes LOCATION, but no url keeps the
  // URL that was there, as the reading below confirms.
  EXPECT_EQ(cuantas(c.get(), I_CAL_LOCATION_PROPERTY), 0);
  EXPECT_EQ(cuantas(c.get(), I_CAL_DURATION_PROPERTY), 0);
  EXPECT_EQ(cuantas(c.get(), I_CAL_DTSTART_PROPERTY), 1);
  EXPECT_EQ(cuantas(c.get(), I_CAL_DTEND_PROPERTY), 1);
  // What was read stays as it was, for a save that fails.
  EXPECT_STREQ(i_cal_component_get_summary(leido.get()), "Viejo");
  EXPECT_EQ(cuantas(leido.get(), I_CAL_DURATION_PROPERTY), 1);

  const auto leidas = lee(uno(std::move(c)));
  ASSERT_EQ(leidas.size(), 1u);
  EXPECT_EQ(leidas[0].cita.titulo, "Nuevo");
  EXPECT_EQ(leidas[0].cita.lugar, std::nullopt);
  EXPECT_EQ(leidas[0].cita.url, "orvesta://agenda/b");
  EXPECT_EQ(leidas[0].cita.inicio, cambiada.inicio);
  EXPECT_EQ(leidas[0].cita.fin, cambiada.fin);

  // A Cita without a title writes an empty one.
  cambiada.titulo.reset();
  // leido serves as the base a second time, which works because the first call left it unchanged.
  // The title reads back as "" and not as nullopt, since SUMMARY is present, though empty.
  const auto sinTitulo = lee(uno(ical::componente(cambiada, leido.get())));
  ASSERT_EQ(sinTitulo.size(), 1u);
  EXPECT_EQ(sinTitulo[0].cita.titulo, "");
}

TEST(Ical, LaIdentidadSeParteEnUidYRecurrencia) {
  // partes must undo id. The hyphen in the uid does not split it, and an empty recurrence comes
  // back empty.
  EXPECT_EQ(ical::partes(ical::id("u-1", "20270510T100000")),
            (std::pair<std::string, std::string>{"u-1", "20270510T100000"}));
  EXPECT_EQ(ical::partes(ical::id("u-1", "")), (std::pair<std::string, std::string>{"u-1", ""}));
}

}  // namespace
}  // namespace orvesta
