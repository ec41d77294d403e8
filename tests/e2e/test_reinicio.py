"""A web process that dies as it starts, before WebKit knows its id, makes WebKit end the
program from inside its own launcher. The program then starts again in place: the same process,
its page loaded anew, the window as it was.

The death is laid by the renderer's tests' fault library (tests/render/averia.c), loaded into
the program and so into every process it starts: the next web process to start is killed at
once."""

import os
import signal
import tempfile
import unittest

from escritorio import ConEscritorio, espera

AVERIA = os.environ.get("ORVESTA_AVERIA", "")


@unittest.skipUnless(os.path.exists(AVERIA), "the fault library is not built")
class Reinicio(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.averias = tempfile.mkdtemp(prefix="orvesta-averias-")
        self.addCleanup(lambda: os.path.isdir(self.averias) and os.rmdir(self.averias))

    def con_averias(self, *args):
        return self.arranca(*args, entorno={"LD_PRELOAD": AVERIA,
                                            "ORVESTA_AVERIAS": self.averias})

    def mata_el_siguiente(self):
        open(os.path.join(self.averias, "mata-WebKitWebProcess"), "w").close()

    def vuelve(self, o, cargas):
        """The program started again, itself, and its page loaded."""
        o.espera_linea("Orvesta: vuelve a empezar")
        o.espera_carga(cargas)
        self.assertIsNone(o.proceso.poll())
        self.assertFalse(os.listdir(self.averias), "the fault was taken")

    def test_al_arrancar(self):
        for args, visible in (((), True), (("--inicio-sesion",), False)):
            with self.subTest(args=args):
                self.mata_el_siguiente()
                o = self.con_averias(*args)
                self.vuelve(o, 1)
                if visible:
                    espera(self.escritorio.ventanas_visibles, que="la ventana")
                else:
                    o.espera_linea("página cargada", 1)
                    self.assertEqual(self.escritorio.ventanas_visibles(), [])
                o.__exit__()

    def test_al_recargar_tras_morir_la_pagina(self):
        self.vigia_del_panel()
        o = self.con_averias()
        o.espera_carga()
        espera(self.escritorio.ventanas_visibles, que="la ventana")
        web = espera(lambda: o.hijos("WebKitWebProcess"), que="el proceso web")
        self.mata_el_siguiente()
        os.kill(web[0], signal.SIGKILL)  # the reload starts a new one, which dies at once
        self.vuelve(o, 2)
        espera(self.escritorio.ventanas_visibles, que="la ventana otra vez")
        # The tray is back too.
        espera(lambda: len(self.escritorio.elementos_de_bandeja()) >= 1,
               que="el elemento de la bandeja")
        r = o.evalua("return await tovel({que: 'carga'})")
        self.assertEqual(r, {"json": ""})


if __name__ == "__main__":
    unittest.main()
