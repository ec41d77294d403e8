"""What `cmake --install` puts in place runs on its own: the program finds its page and the
bridge's WebKit extension in the installed tree."""

import os
import shutil
import subprocess
import tempfile
import unittest

from escritorio import PROGRAMA, Escritorio, Orvesta, espera

CONSTRUCCION = os.path.dirname(os.path.abspath(PROGRAMA))


class Instalado(unittest.TestCase):
    def setUp(self):
        self.prefijo = tempfile.mkdtemp(prefix="orvesta-instalado-")
        self.addCleanup(shutil.rmtree, self.prefijo, True)
        subprocess.run(["cmake", "--install", CONSTRUCCION, "--prefix", self.prefijo],
                       check=True, capture_output=True)
        self.escritorio = Escritorio().__enter__()
        self.addCleanup(self.escritorio.__exit__)

    def test_archivos_instalados(self):
        for ruta in ["bin/orvesta", "share/orvesta/nucleo.js", "share/orvesta/web/index.html",
                     "share/applications/com.kavrel.Orvesta.desktop",
                     "share/icons/hicolor/scalable/apps/com.kavrel.Orvesta.svg",
                     "share/glib-2.0/schemas/gschemas.compiled"]:
            with self.subTest(ruta=ruta):
                self.assertTrue(os.path.exists(os.path.join(self.prefijo, ruta)))
        extensiones = [r for r, _, archivos in os.walk(self.prefijo)
                       for a in archivos if a == "liborvesta_tovel.so"]
        self.assertEqual(len(extensiones), 1)
        with open(os.path.join(self.prefijo, "share/applications/com.kavrel.Orvesta.desktop")) as f:
            entrada = f.read()
        self.assertIn("Exec=orvesta %U", entrada)
        self.assertIn("MimeType=x-scheme-handler/orvesta;", entrada)

    def test_el_puente_instalado_funciona(self):
        programa = os.path.join(self.prefijo, "bin", "orvesta")
        entorno = {"GSETTINGS_SCHEMA_DIR": os.path.join(self.prefijo, "share/glib-2.0/schemas")}
        o = Orvesta(self.escritorio, programa=programa, entorno=entorno).__enter__()
        self.addCleanup(o.__exit__)
        o.espera_carga()
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": ""})
        # The page's process loaded the installed module, not the build tree's.
        web = espera(lambda: o.hijos("WebKitWebProcess"), que="el proceso web")
        cargados = set()
        for pid in web:
            with open(f"/proc/{pid}/maps") as f:
                cargados |= {l.split()[-1] for l in f if "liborvesta_tovel.so" in l}
        self.assertEqual(len(cargados), 1)
        self.assertTrue(cargados.pop().startswith(os.path.realpath(self.prefijo)))


if __name__ == "__main__":
    unittest.main()
