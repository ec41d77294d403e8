"""A logic core caught in a loop: the program goes on answering the page, the panel and a
second launch, and says once per cut call what happened."""

import json
import os
import time
import unittest

from escritorio import ConEscritorio

AQUI = os.path.dirname(os.path.abspath(__file__))


class NucleoEterno(ConEscritorio):
    def gdbus(self, *args):
        # Every call into the core the program makes meanwhile holds it for its time limit.
        return self.escritorio.gdbus(*args, plazo=120)

    def test_todo_sigue_respondiendo(self):
        self.vigia_del_panel()

        o = self.arranca(pagina=os.path.join(AQUI, "nucleo_eterno"))
        o.escribe_datos(json.dumps({"rev": 1}))
        o.espera_carga()
        # Each call the launch and the refresh made was cut short, and said so.
        o.espera_linea("Orvesta: JavaScript execution terminated", plazo=60)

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


if __name__ == "__main__":
    unittest.main()
