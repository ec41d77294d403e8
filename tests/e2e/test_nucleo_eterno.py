"""A logic core caught in a loop: the program goes on answering the page, the panel and a
second launch, and says once per cut call what happened."""

import json
import os
import re
import subprocess
import time
import unittest

from escritorio import ConEscritorio, espera

AQUI = os.path.dirname(os.path.abspath(__file__))
VIGIA = os.path.join(AQUI, "..", "menubar", "vigia_sni.py")
PYTHON_DEL_SISTEMA = "/usr/bin/python3"


class NucleoEterno(ConEscritorio):
    def gdbus(self, destino, ruta, metodo, *args):
        # Every call into the core the program makes meanwhile holds it for its time limit.
        r = subprocess.run(["gdbus", "call", "--session", "--timeout", "120", "--dest", destino,
                            "--object-path", ruta,
                            "--method", metodo, *args], env=self.escritorio.entorno(),
                           capture_output=True, text=True, timeout=150)
        return r.stdout.strip() if r.returncode == 0 else None

    def test_todo_sigue_respondiendo(self):
        vigia = subprocess.Popen(
            [PYTHON_DEL_SISTEMA, "-m", "dbusmock", "--session", "--template", VIGIA],
            env=self.escritorio.entorno(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(vigia.wait)
        self.addCleanup(vigia.terminate)
        espera(lambda: self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.freedesktop.DBus.Peer.Ping"), que="el vigía del panel")

        o = self.arranca(pagina=os.path.join(AQUI, "nucleo_eterno"))
        o.escribe_datos(json.dumps({"rev": 1}))
        o.espera_carga()
        # Each call the launch and the refresh made was cut short, and said so.
        o.espera_linea("Orvesta: JavaScript execution terminated", plazo=60)

        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": '{"rev": 1}'})
        def registrados():
            r = self.gdbus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                           "RegisteredStatusNotifierItems")
            return re.findall(r"'([^'/]+)", r or "")

        servicio = espera(registrados, que="el elemento")[0]
        # Opening the menu asks the core for the day: it is cut short and the menu still comes.
        self.assertIsNotNone(self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.AboutToShow",
                                        "0"))
        menu = self.gdbus(servicio, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0",
                          "int32 -1", "[]")
        self.assertIn("Salir de Orvesta", menu or "")

        # A second launch reaches the first and ends.
        inicio = time.monotonic()
        o.lanza(esperar=True)
        self.assertLess(time.monotonic() - inicio, 60)
        self.assertIsNone(o.proceso.poll())


if __name__ == "__main__":
    unittest.main()
