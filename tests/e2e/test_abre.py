"""A button that asks the desktop to open something says so when nothing opens. The program
sees only the desktop programs the test gives it: its data folders are the system's, all but
their applications, and a calendar program of the test's own when the test wants one."""

import os
import shutil
import tempfile
import unittest

from escritorio import espera
from organizador import ConOrganizador

SIN_CALENDARIO = "No se ha abierto ningún calendario: el escritorio no tiene un programa de calendario."
SIN_PROGRAMA = "El escritorio no tiene ningún programa para abrir esa dirección."


class Abre(ConOrganizador):
    def programa(self, con_calendario):
        carpeta = tempfile.mkdtemp(prefix="orvesta-programas-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        datos = os.path.join(carpeta, "datos")
        os.makedirs(os.path.join(datos, "applications"))
        for nombre in os.listdir("/usr/share"):
            if nombre != "applications":
                os.symlink(os.path.join("/usr/share", nombre), os.path.join(datos, nombre))
        self.abierto = os.path.join(carpeta, "abierto")
        if con_calendario:
            with open(os.path.join(datos, "applications", "calendario-de-prueba.desktop"), "w") as f:
                f.write("[Desktop Entry]\nType=Application\nName=Calendario de prueba\n"
                        "Exec=sh -c 'echo abierto > %s'\nMimeType=text/calendar;\n" % self.abierto)
            with open(os.path.join(datos, "applications", "mimeapps.list"), "w") as f:
                f.write("[Default Applications]\ntext/calendar=calendario-de-prueba.desktop\n")
        o = self.organizador(entorno={"XDG_DATA_DIRS": datos})
        o.espera_carga()
        return o

    def aviso_tras(self, o, js):
        return o.evalua("""
            document.getElementById('aviso').textContent = '';
            %s
            await espera(1500);
            const a = document.getElementById('aviso');
            return [a.textContent, a.classList.contains('error')];""" % js)

    def test_sin_programa_de_calendario_se_dice(self):
        o = self.programa(False)
        r = self.aviso_tras(o, """
            O.ir('agenda');
            [...document.querySelectorAll('#vista button')].find((b) => b.textContent === 'Abrir el calendario del escritorio').click();""")
        self.assertEqual(r, [SIN_CALENDARIO, True])
        # Nor is a web address opened by anyone: that is said too, and the reply is still nothing.
        r = self.aviso_tras(o, "window.respuesta = await webkit.messageHandlers.tovel.postMessage({ que: 'abre', url: 'https://example.org/' });")
        self.assertEqual(r, [SIN_PROGRAMA, True])
        self.assertEqual(o.evalua("return window.respuesta === undefined || window.respuesta === null"), True)

    def test_con_programa_de_calendario_se_abre_y_no_se_dice_nada(self):
        o = self.programa(True)
        r = self.aviso_tras(o, "await O.pide({ que: 'abreCalendario' });")
        espera(lambda: os.path.exists(self.abierto), que="el calendario de prueba")
        self.assertEqual(r, ["", False])


if __name__ == "__main__":
    unittest.main()
