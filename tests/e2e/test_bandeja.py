"""The status item of the real program, seen by a panel: registration, tooltip, menu, a click."""

import json
import re
import unittest

from escritorio import ConEscritorio, espera



class Bandeja(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.vigia_del_panel()

    def test_el_panel_ve_el_dia_y_un_clic_marca_la_tarea(self):
        datos = json.dumps({"rev": 1, "tareas": [{"id": "t1", "texto": "Llamar al banco",
                                                  "hecha": False}]})
        o = self.arranca()
        o.escribe_datos(datos)
        o.espera_carga()
        servicio = self.escritorio.servicio_de_bandeja()
        tooltip = self.gdbus(servicio, "/StatusNotifierItem",
                             "org.freedesktop.DBus.Properties.Get",
                             "org.kde.StatusNotifierItem", "ToolTip")
        self.assertIn("'Orvesta'", tooltip)  # no events today

        self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.AboutToShow", "0")
        menu = self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0",
                          "int32 -1", "[]")
        self.assertIn("'Tareas'", menu)
        tarea = re.search(r"\((\d+), \{[^}]*'label': <'Llamar al banco'>", menu)
        self.assertIsNotNone(tarea, menu)
        self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.Event", tarea.group(1),
                   "clicked", "<''>", "0")

        # The toggle rewrites the file; the page hears of it as a change from outside.
        espera(lambda: json.loads(o.lee_datos())["rev"] == 2, que="el archivo marcado")
        nuevo = json.loads(o.lee_datos())
        self.assertTrue(nuevo["tareas"][0]["hecha"])
        externos = o.espera(lambda: o.llamadas("externo"), que="externo(j)")
        self.assertEqual(json.loads(externos[-1]["j"]), nuevo)


if __name__ == "__main__":
    unittest.main()
