#include "menubar/menu.h"

#include <gtest/gtest.h>

#include "menubar/simbolos.h"

namespace orvesta {
namespace {

using Clase = Entrada::Clase;

// A compact picture of a menu: one line per entry, what a user would read and what a click does.
std::vector<std::string> lineas(const std::vector<Entrada>& menu) {
  std::vector<std::string> salida;
  for (const Entrada& e : menu) {
    switch (e.clase) {
      case Clase::separador:
        salida.push_back("---");
        break;
      case Clase::seccion:
        salida.push_back("[" + e.titulo + "]");
        break;
      case Clase::opcion: {
        std::string l = e.titulo;
        if (!e.insignia.empty()) l += " |" + e.insignia;
        static const char* acciones[] = {"-", "irA", "marca", "para", "salir"};
        l += " -> " + std::string(acciones[static_cast<int>(e.accion)]);
        if (!e.valor.empty()) l += " " + e.valor;
        if (!e.simbolo.empty()) l += " (" + e.simbolo + ")";
        if (e.atajo) l += " ^!N";
        salida.push_back(l);
      }
    }
  }
  return salida;
}

Evento evento(std::string t, std::string ini, std::string tipo) {
  Evento e;
  e.t = std::move(t);
  e.ini = std::move(ini);
  e.tipo = std::move(tipo);
  return e;
}

Tarea tarea(std::string id, std::string t, bool hecha = false) {
  Tarea x;
  x.id = std::move(id);
  x.t = std::move(t);
  x.hecha = hecha;
  return x;
}

const std::vector<std::string> kFijas = {"Apuntar algo… -> irA captura (square.and.pencil) ^!N",
                                         "Chat -> irA chat (bubble.left)"};

std::vector<std::string> unidas(std::initializer_list<std::vector<std::string>> partes) {
  std::vector<std::string> r;
  for (const auto& p : partes) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST(Menu, ConResumenCompleto) {
  Resumen r;
  r.eventos = {evento("Reunión con Ana", "10:00", "reunion"), evento("Rodaje", "12:30", "rodaje")};
  r.tareas = {tarea("t1", "Llamar al banco"), tarea("t2", "Hecha ya", true),
              tarea("t3", "Enviar factura")};
  r.crono = Crono{"c9", "Edición del vídeo", 0};
  EXPECT_EQ(lineas(entradas(r)),
            unidas({{"[Hoy]", "Reunión con Ana |10:00 -> irA agenda (bubble.left)",
                     "Rodaje |12:30 -> irA agenda (video)", "[Tareas]",
                     "Llamar al banco -> marca t1 (circle)", "Enviar factura -> marca t3 (circle)",
                     "---"},
                    kFijas,
                    {"Parar tiempo de Edición del vídeo -> para c9 (stop.circle)",
                     "Abrir Orvesta -> irA hoy (macwindow)", "---", "Salir de Orvesta -> salir"}}));
  const auto menu = entradas(r);
  EXPECT_EQ(menu[4].ayuda, "Haz clic para marcarla como hecha");
  EXPECT_EQ(menu[1].ayuda, "");
}

TEST(Menu, SinResumenSoloLoFijo) {
  EXPECT_EQ(lineas(entradas(std::nullopt)),
            unidas({{"[Nada pendiente para hoy]", "---"},
                    kFijas,
                    {"Abrir Orvesta -> irA hoy (macwindow)", "---", "Salir de Orvesta -> salir"}}));
}

TEST(Menu, SeisComoMucho) {
  Resumen r;
  for (int i = 1; i <= 8; ++i) {
    r.eventos.push_back(evento("E" + std::to_string(i), std::to_string(i) + ":00", "gym"));
    r.tareas.push_back(tarea("t" + std::to_string(i), "T" + std::to_string(i), i == 2));
  }
  const auto l = lineas(entradas(r));
  const std::vector<std::string> esperado = {"[Hoy]",
                                             "E1 |1:00 -> irA agenda (dumbbell)",
                                             "E2 |2:00 -> irA agenda (dumbbell)",
                                             "E3 |3:00 -> irA agenda (dumbbell)",
                                             "E4 |4:00 -> irA agenda (dumbbell)",
                                             "E5 |5:00 -> irA agenda (dumbbell)",
                                             "E6 |6:00 -> irA agenda (dumbbell)",
                                             "[Tareas]",
                                             "T1 -> marca t1 (circle)",
                                             "T3 -> marca t3 (circle)",
                                             "T4 -> marca t4 (circle)",
                                             "T5 -> marca t5 (circle)",
                                             "T6 -> marca t6 (circle)",
                                             "T7 -> marca t7 (circle)",
                                             "---"};
  ASSERT_GE(l.size(), esperado.size());
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + esperado.size()), esperado);
}

TEST(Menu, TareasHechasYSecciones) {
  struct Caso {
    const char* nombre;
    bool conEvento;
    std::vector<std::string> cabeza;
  } casos[] = {
      {"todo hecho y sin eventos", false, {"[Nada pendiente para hoy]", "---"}},
      {"eventos sin tareas pendientes", true, {"[Hoy]", "Cita |9:00 -> irA agenda (star)", "---"}},
  };
  for (const Caso& c : casos) {
    Resumen r;
    if (c.conEvento) r.eventos = {evento("Cita", "9:00", "")};
    r.tareas = {tarea("a", "A", true), tarea("b", "B", true)};
    const auto l = lineas(entradas(r));
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + c.cabeza.size()), c.cabeza)
        << c.nombre;
    EXPECT_EQ(l.size(), c.cabeza.size() + 5) << c.nombre;
  }
}

TEST(Menu, TitulosLargosSeAcortan) {
  Resumen r;
  r.tareas = {tarea("x", std::string(38, 'a')), tarea("y", std::string(39, 'b')),
              tarea("z", std::string(36, 'c') + " " + "dd")};
  r.eventos = {evento(std::string(50, 'e'), "8:00", "nota")};
  r.crono = Crono{"k", std::string(50, 'g'), 0};
  const auto m = entradas(r);
  EXPECT_EQ(m[1].titulo, std::string(37, 'e') + "…");
  EXPECT_EQ(m[3].titulo, std::string(38, 'a'));
  EXPECT_EQ(m[4].titulo, std::string(37, 'b') + "…");
  EXPECT_EQ(m[5].titulo, std::string(36, 'c') + "…");
  const auto para =
      std::find_if(m.begin(), m.end(), [](auto& e) { return e.accion == Accion::para; });
  ASSERT_NE(para, m.end());
  EXPECT_EQ(para->titulo, "Parar tiempo de " + std::string(37, 'g') + "…");
}

TEST(Simbolos, TablaDeCategoriasYNombresDeIcono) {
  struct Caso {
    const char* tipo;
    const char* simbolo;
  } casos[] = {{"rodaje", "video"},
               {"sesion", "camera"},
               {"edicion", "scissors"},
               {"reunion", "bubble.left"},
               {"gym", "dumbbell"},
               {"personal", "person"},
               {"apple", "calendar"},
               {"micro", "music.mic"},
               {"nota", "music.note"},
               {"mezcla", "slider.vertical.3"},
               {"maletin", "briefcase"},
               {"reloj", "clock"},
               {"clientes", "person.2"},
               {"lapiz", "pencil"},
               {"gota", "drop"},
               {"libro", "book"},
               {"luna", "moon"},
               {"movil", "iphone"},
               {"corazon", "heart"},
               {"estrella", "star"},
               {"", "star"},
               {"Reunion", "star"},
               {"desconocido", "star"}};
  for (const Caso& c : casos) {
    EXPECT_EQ(simbolo(c.tipo), c.simbolo) << c.tipo;
    // Every symbol the menu can show has an icon name.
    EXPECT_FALSE(icono(simbolo(c.tipo)).empty()) << c.tipo;
  }
  for (const char* fijo : {"circle", "square.and.pencil", "stop.circle", "macwindow"})
    EXPECT_FALSE(icono(fijo).empty()) << fijo;
  EXPECT_EQ(icono("bubble.left"), "chat-message-new-symbolic");
  EXPECT_EQ(icono("star"), "starred-symbolic");
  EXPECT_EQ(icono("no.existe"), "");
}

}  // namespace
}  // namespace orvesta
