"""The status item of the real program, seen by a panel: registration, tooltip, menu, a click."""

import json
import os
import re
import subprocess
import unittest

from escritorio import ConEscritorio, espera

AQUI = os.path.dirname(os.path.abspath(__file__))
VIGIA = os.path.join(AQUI, "..", "menubar", "vigia_sni.py")
# dbusmock lives in Debian's Python, whatever python runs the tests.
PYTHON_DEL_SISTEMA = "/usr/bin/python3"


class Bandeja(ConEscritorio):
    def setUp(self):
        super().setUp()
        vigia = subprocess.Popen(
            [PYTHON_DEL_SISTEMA, "-m", "dbusmock", "--session", "--template", VIGIA],
            env=self.escritorio.entorno(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(vigia.wait)
        self.addCleanup(vigia.terminate)
        espera(lambda: self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.freedesktop.DBus.Peer.Ping"), que="el vigía del panel")

    def gdbus(self, destino, ruta, metodo, *args):
        r = subprocess.run(["gdbus", "call", "--session", "--dest", destino, "--object-path", ruta,
                            "--method", metodo, *args], env=self.escritorio.entorno(),
                           capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else None

    def registrados(self):
        r = self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                       "RegisteredStatusNotifierItems")
        return re.findall(r"'([^']+)'", r or "")

    def test_el_panel_ve_el_dia_y_un_clic_marca_la_tarea(self):
        datos = json.dumps({"rev": 1, "tareas": [{"id": "t1", "texto": "Llamar al banco",
                                                  "hecha": False}]})
        o = self.arranca()
        o.escribe_datos(datos)
        o.espera_carga()
        nombre = espera(self.registrados, que="el registro del elemento")[0]
        servicio = nombre.split("/")[0]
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
