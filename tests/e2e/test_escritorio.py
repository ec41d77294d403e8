"""The private buses the tests and the helper scripts start run nothing that happens to be
installed on the machine: a desktop's notification server, portal or keyring found there would
answer in place of what a test starts itself."""

import os
import subprocess
import unittest

from escritorio import ConEscritorio

AQUI = os.path.dirname(os.path.abspath(__file__))
LISTA = ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListActivatableNames"]


class BusPrivado(ConEscritorio):
    def test_el_bus_del_escritorio_no_arranca_nada(self):
        self.assertEqual(self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.ListActivatableNames"),
                         "(['org.freedesktop.DBus'],)")

    def test_el_de_eds_privado_solo_el_calendario(self):
        guion = os.path.join(AQUI, "..", "..", "scripts", "eds-privado")
        if not os.access("/usr/libexec/evolution-source-registry", os.X_OK):
            self.skipTest("sin Evolution Data Server")
        r = subprocess.run([guion, *LISTA], capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        nombres = sorted(n.strip(" '") for n in r.stdout.strip()[2:-3].split(","))
        self.assertEqual(nombres, ["org.freedesktop.DBus",
                                   "org.gnome.evolution.dataserver.Calendar8",
                                   "org.gnome.evolution.dataserver.Sources5"])


if __name__ == "__main__":
    unittest.main()
