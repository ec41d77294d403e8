"""What `cmake --install` puts in place runs on its own: the program finds its page and the
bridge's WebKit extension in the installed tree. With the Debian package installed
(scripts/prueba-paquete), the same for the system-wide program."""

import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from escritorio import PROGRAMA, Escritorio, Orvesta, espera

CONSTRUCCION = os.path.dirname(os.path.abspath(PROGRAMA))
AQUI = os.path.dirname(os.path.abspath(__file__))
# Set by scripts/prueba-paquete once the package is installed: the program and a data folder.
DEL_PAQUETE = os.environ.get("ORVESTA_PAQUETE")
DATOS_DEL_PAQUETE = os.environ.get("ORVESTA_PAQUETE_DATOS")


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
                     "share/icons/hicolor/scalable/apps/com.kavrel.Orvesta-symbolic.svg",
                     "share/icons/hicolor/48x48/apps/com.kavrel.Orvesta.png",
                     "share/icons/hicolor/512x512/apps/com.kavrel.Orvesta.png",
                     "share/metainfo/com.kavrel.Orvesta.metainfo.xml",
                     "share/man/man1/orvesta.1.gz",
                     "share/doc/orvesta/copyright",
                     "share/glib-2.0/schemas/gschemas.compiled"]:
            with self.subTest(ruta=ruta):
                self.assertTrue(os.path.exists(os.path.join(self.prefijo, ruta)))
        extensiones = [r for r, _, archivos in os.walk(self.prefijo)
                       for a in archivos if a == "liborvesta_tovel.so"]
        self.assertEqual(len(extensiones), 1)
        ayudantes = [os.path.join(r, a) for r, _, archivos in os.walk(self.prefijo)
                     for a in archivos if a == "orvesta-imprenta"]
        self.assertEqual(len(ayudantes), 1)
        self.assertTrue(os.access(ayudantes[0], os.X_OK))
        with open(os.path.join(self.prefijo, "share/applications/com.kavrel.Orvesta.desktop")) as f:
            entrada = f.read()
        self.assertIn("Exec=orvesta %U", entrada)
        self.assertIn("MimeType=x-scheme-handler/orvesta;", entrada)

    def test_una_instalacion_preparada_deja_los_esquemas_al_sistema(self):
        # Staged for a package (DESTDIR): the system's trigger compiles every schema. Neither the
        # staged tree nor the live system (here a stand-in prefix with a schema) is compiled.
        destino = tempfile.mkdtemp(prefix="orvesta-destdir-")
        self.addCleanup(shutil.rmtree, destino, True)
        sistema = os.path.join(self.prefijo, "sistema")
        os.makedirs(os.path.join(sistema, "share/glib-2.0/schemas"))
        shutil.copy(os.path.join(CONSTRUCCION, "data", "com.kavrel.Orvesta.gschema.xml"),
                    os.path.join(sistema, "share/glib-2.0/schemas"))
        subprocess.run(["cmake", "--install", CONSTRUCCION, "--prefix", sistema], check=True,
                       capture_output=True, env=dict(os.environ, DESTDIR=destino))
        for raiz in (destino + sistema, sistema):
            with self.subTest(raiz=raiz):
                self.assertEqual(os.listdir(os.path.join(raiz, "share/glib-2.0/schemas")),
                                 ["com.kavrel.Orvesta.gschema.xml"])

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


    def test_la_imprenta_instalada_dibuja_con_su_ayudante(self):
        programa = os.path.join(self.prefijo, "bin", "orvesta")
        entorno = {"GSETTINGS_SCHEMA_DIR": os.path.join(self.prefijo, "share/glib-2.0/schemas")}
        o = Orvesta(self.escritorio, programa=programa, entorno=entorno).__enter__()
        self.addCleanup(o.__exit__)
        o.espera_carga()
        # A document long enough for its helper to be seen at work.
        parrafos = "".join(f"<p>Línea {i} del presupuesto</p>" for i in range(20000))
        o.evalua("tovel({que: 'pdf', html: %s}); return true" % json.dumps(parrafos))

        def ayudante():
            for pid in o.hijos("orvesta-imprenta"):
                try:
                    return os.readlink(f"/proc/{pid}/exe")
                except OSError:
                    pass
        self.assertTrue(o.espera(ayudante, que="el ayudante de la imprenta").startswith(
            os.path.realpath(self.prefijo)))


class DelPaquete(Orvesta):
    """The installed program as a user starts it: nothing in its environment points at a build
    tree, a schema folder or a resources folder."""

    def entorno(self):
        e = self.escritorio.entorno()
        for variable in ("GSETTINGS_SCHEMA_DIR", "ORVESTA_RECURSOS", "XDG_DATA_DIRS",
                         "ORVESTA_PROGRAMA", "ORVESTA_ESQUEMAS", "LD_LIBRARY_PATH"):
            e.pop(variable, None)
        e["TOVEL_DATOS"] = self.datos
        # Where settings are kept, not where schemas are found: nothing is written to this
        # machine's settings.
        e["GSETTINGS_BACKEND"] = "memory"
        e["XDG_CONFIG_HOME"] = os.path.join(self.temporal, "config")
        e["XDG_CACHE_HOME"] = os.path.join(self.temporal, "cache")
        e["G_MESSAGES_DEBUG"] = "Orvesta"
        if os.geteuid() == 0:
            e["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
        return e


def mapeados(pid, nombre):
    """The files ending in `nombre` that process `pid` has mapped."""
    with open(f"/proc/{pid}/maps") as f:
        return {l.split()[-1] for l in f if l.rstrip().endswith(nombre)}


@unittest.skipUnless(DEL_PAQUETE, "sin el paquete instalado (lo instala scripts/prueba-paquete)")
class Paquete(unittest.TestCase):
    def setUp(self):
        self.escritorio = Escritorio().__enter__()
        self.addCleanup(self.escritorio.__exit__)
        vigia = self.escritorio.vigia_del_panel()
        self.addCleanup(vigia.wait)
        self.addCleanup(vigia.terminate)

    def gdbus(self, *args):
        return self.escritorio.gdbus(*args)

    def propiedad(self, servicio, nombre):
        r = self.gdbus(servicio, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                       "org.kde.StatusNotifierItem", nombre)
        return re.search(r"<'([^']*)'>", r or "").group(1)


    def test_el_programa_instalado_corre_solo(self):
        o = DelPaquete(self.escritorio, datos=DATOS_DEL_PAQUETE, programa=DEL_PAQUETE).__enter__()
        self.addCleanup(o.__exit__)
        o.espera_linea("página cargada")
        pid = o.proceso.pid

        with self.subTest("el esquema del sistema"):
            # The build tree's schemas are the program's last resort: they must not be mapped.
            esquemas = mapeados(pid, "gschemas.compiled")
            self.assertIn("/usr/share/glib-2.0/schemas/gschemas.compiled", esquemas)
            self.assertEqual({e for e in esquemas
                              if not e.startswith(("/usr/share/", "/usr/local/share/"))}, set())

        with self.subTest("la página y la extensión instaladas"):
            # Beside the program, the resources folder wins over any other.
            self.assertTrue(os.path.isfile("/usr/share/orvesta/web/index.html"))
            web = o.espera(lambda: o.hijos("WebKitWebProcess"), que="el proceso web")
            extensiones = set().union(*(mapeados(p, "liborvesta_tovel.so") for p in web))
            self.assertEqual(len(extensiones), 1)
            self.assertTrue(extensiones.pop().startswith("/usr/lib/"))

        with self.subTest("el ayudante de la imprenta instalado"):
            ayudantes = glob.glob("/usr/lib/*/orvesta/orvesta-imprenta") + glob.glob(
                "/usr/lib/orvesta/orvesta-imprenta")
            self.assertEqual(len(ayudantes), 1, ayudantes)
            self.assertTrue(os.access(ayudantes[0], os.X_OK))

        with self.subTest("el icono de la bandeja"):
            servicio = self.escritorio.servicio_de_bandeja()
            tema, icono = self.propiedad(servicio, "IconThemePath"), self.propiedad(servicio,
                                                                                  "IconName")
            self.assertEqual(tema, "/usr/share/icons")
            self.assertTrue(os.path.isfile(f"{tema}/hicolor/scalable/apps/{icono}.svg"), icono)

        with self.subTest("un enlace llega al que corre"):
            segundo = o.lanza("orvesta://apunta?texto=x", esperar=True)
            self.assertEqual(segundo.returncode, 0)
            o.espera_linea("enlace: apunta")
            self.assertIsNone(o.proceso.poll())


if __name__ == "__main__":
    unittest.main()
