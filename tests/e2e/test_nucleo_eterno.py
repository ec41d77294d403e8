"""A logic core caught in a loop: the program goes on answering the page, the panel and a
second launch, and says once per cut call what happened."""

import json
import os
import subprocess
import time
import unittest

from escritorio import ConEscritorio, PYTHON_DEL_SISTEMA, espera

AQUI = os.path.dirname(os.path.abspath(__file__))
CORTE = "Orvesta: JavaScript execution terminated"


class NucleoEterno(ConEscritorio):
    def gdbus(self, *args):
        # Every call into the core the program makes meanwhile holds it for its time limit.
        return self.escritorio.gdbus(*args, plazo=120)

    def panel(self, servicio, veces=1):
        """Opens the tray's menu as a panel does: each opening's milliseconds and the labels."""
        r = subprocess.run([PYTHON_DEL_SISTEMA, os.path.join(AQUI, "panel.py"), servicio,
                            str(veces)], env=self.escritorio.entorno(), capture_output=True,
                           text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_todo_sigue_respondiendo(self):
        self.vigia_del_panel()

        o = self.arranca(pagina=os.path.join(AQUI, "nucleo_eterno"))
        o.escribe_datos(json.dumps({"rev": 1}))
        o.espera_carga()
        # Each call the launch and the refresh made was cut short, and said so.
        o.espera_linea(CORTE, plazo=60)

        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": '{"rev": 1}'})
        servicio = self.escritorio.servicio_de_bandeja()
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

    def test_nadie_espera_al_nucleo(self):
        """While the core loops on a new document, the panel, a second launch and the window
        answer as with no core at all. The goals are a quarter of a second for the menu and a
        second for the second launch; the bounds here leave room for a busy machine."""
        self.vigia_del_panel()
        o = self.arranca(pagina=os.path.join(AQUI, "nucleo_eterno"))
        o.escribe_datos(json.dumps({"rev": 1}))
        o.espera_carga()
        o.espera_linea(CORTE, plazo=60)
        servicio = self.escritorio.servicio_de_bandeja()
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana visible")[0]

        def ocupado(rev):
            # A new document: the refresh hands it to the core, which loops until its cut.
            antes = len(o.lineas_con("refresco"))
            o.escribe_datos(json.dumps({"rev": rev}))
            o.espera(lambda: len(o.lineas_con("refresco")) > antes, que="el refresco")

        figuras = {}
        ocupado(2)
        menu = self.panel(servicio)
        figuras["menú de la bandeja (ms)"] = menu["ms"][0]
        self.assertIn("Salir de Orvesta", menu["etiquetas"])
        self.assertLess(menu["ms"][0], 1000)

        ocupado(3)
        inicio = time.monotonic()
        o.lanza(esperar=True)
        figuras["segundo arranque (ms)"] = round((time.monotonic() - inicio) * 1000)
        self.assertLess(figuras["segundo arranque (ms)"], 3000)

        ocupado(4)
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana visible")[0]
        self.escritorio.x("xdotool", "windowfocus", "--sync", ventana)
        inicio = time.monotonic()
        self.escritorio.x("xdotool", "key", "--clearmodifiers", "ctrl+w", comprueba=True)
        espera(lambda: not self.escritorio.ventanas_visibles(), plazo=10, que="la ventana oculta")
        figuras["Ctrl+W (ms)"] = round((time.monotonic() - inicio) * 1000)
        self.assertLess(figuras["Ctrl+W (ms)"], 3000)
        print("\nCon un núcleo que no vuelve:", json.dumps(figuras, ensure_ascii=False))

        # Once cut on a document, the core is not handed it again: openings answer at once.
        cortes = self.sosiega(o)
        veces = self.panel(servicio, 5)["ms"]
        time.sleep(6)  # longer than a cut
        self.assertEqual(len(o.lineas_con(CORTE)), cortes)
        self.assertLess(max(veces), 1000, veces)

    def sosiega(self, o):
        """Waits until the core has gone twice a cut's time (a busy machine's) without a new
        cut; how many cuts there were."""
        fin = time.monotonic() + 120
        cortes = len(o.lineas_con(CORTE))
        while time.monotonic() < fin:
            time.sleep(10)
            ahora = len(o.lineas_con(CORTE))
            if ahora == cortes:
                return cortes
            cortes = ahora
        self.fail("el núcleo no deja de cortarse")


if __name__ == "__main__":
    unittest.main()
