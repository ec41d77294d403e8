"""A PDF of the page's document through the bridge: drawn by the real renderer, saved where the
user says in the real file chooser, shown in the file manager."""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from escritorio import ConEscritorio, espera

DOCUMENTO = ("<!doctype html><meta charset=utf-8><style>@font-face{font-family:U;"
             "src:url(FUENTE) format('woff2')} body{font-family:U;margin:0;height:2000px}"
             "h1{margin:0}</style>"
             "<h1>Presupuesto para Ana</h1>")


class Pdf(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.lugar = tempfile.mkdtemp(prefix="orvesta-pdf-")
        self.addCleanup(shutil.rmtree, self.lugar, True)
        # No file manager on the private bus: the file is shown by opening its folder, which
        # this handler notes down.
        aplicaciones = os.path.join(self.lugar, "xdg", "applications")
        os.makedirs(aplicaciones)
        self.abiertas = os.path.join(self.lugar, "abiertas.txt")
        anota = os.path.join(self.lugar, "anota.sh")
        with open(anota, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.abiertas}"\n')
        os.chmod(anota, stat.S_IRWXU)
        with open(os.path.join(aplicaciones, "anota-carpetas.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Anota\n"
                    f"Exec={anota} %f\nMimeType=inode/directory;\nNoDisplay=true\n")
        config = os.path.join(self.lugar, "config")
        os.makedirs(config)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ninode/directory=anota-carpetas.desktop\n")
        self.orvesta = o = self.arranca(entorno={
            "XDG_DATA_HOME": os.path.join(self.lugar, "xdg"), "XDG_CONFIG_HOME": config})
        o.espera_carga()
        self.ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        self.encargos = 0

    def encarga(self, orden):
        self.encargos += 1
        n = self.encargos
        self.orvesta.evalua(f"return encarga({n}, {json.dumps(orden, ensure_ascii=False)})")
        return n

    def respuesta(self, n):
        r = self.orvesta.espera(lambda: self.orvesta.de_tipo("respuesta", id=n),
                                que=f"la respuesta {n}")
        return r[0].get("valor", r[0])

    def dialogo(self):
        todas = lambda: sorted(set(self.escritorio.ventanas_visibles(".")) - {self.ventana})
        return espera(todas, que="el selector de archivos")[0]

    def teclea(self, dialogo, *acciones):
        self.escritorio.x("xdotool", "windowfocus", "--sync", dialogo)
        for a in acciones:
            self.escritorio.x("xdotool", *a, comprueba=True)
            time.sleep(0.3)

    def test_guarda_el_pdf_y_lo_muestra(self):
        proyecto = os.path.join(self.lugar, "Boda")
        os.makedirs(os.path.join(proyecto, "05 Documentos"))
        destino = os.path.join(self.lugar, "presupuesto final.pdf")
        n = self.encarga({"que": "pdf", "html": DOCUMENTO, "nombre": "Boda: Ana/Luis",
                          "ruta": proyecto})
        d = self.dialogo()
        self.teclea(d, ("key", "ctrl+a"), ("type", "--delay", "20", destino), ("key", "Return"))
        self.assertEqual(self.respuesta(n), {"ok": True})
        info = subprocess.run(["pdfinfo", destino], capture_output=True, text=True,
                              check=True).stdout
        self.assertRegex(info, r"Pages:\s+1\n")
        self.assertRegex(info, r"Page size:\s+595\.5 x 1500 pts")
        texto = subprocess.run(["pdftotext", destino, "-"], capture_output=True, text=True,
                               check=True).stdout
        self.assertIn("Presupuesto para Ana", texto)
        fuentes = subprocess.run(["pdffonts", destino], capture_output=True, text=True,
                                 check=True).stdout
        # The test page's resources carry no typeface: the system's, embedded.
        filas = fuentes.splitlines()[2:]
        self.assertTrue(filas)
        for fila in filas:
            self.assertEqual(fila.split()[-5], "yes", fila)
        espera(lambda: os.path.exists(self.abiertas), que="el archivo mostrado")
        with open(self.abiertas, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), [self.lugar])

    def test_cancelado(self):
        n = self.encarga({"que": "pdf", "html": DOCUMENTO})
        self.teclea(self.dialogo(), ("key", "Escape"))
        self.assertEqual(self.respuesta(n), {"ok": False})
        self.assertFalse(os.path.exists(self.abiertas))


if __name__ == "__main__":
    unittest.main()
