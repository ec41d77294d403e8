"""A PDF of the page's document through the bridge: drawn by the real renderer, saved where the
user says in the real file chooser, shown in the file manager."""

import os
import subprocess
import unittest

from escritorio import espera
from paneles import ConPaneles

DOCUMENTO = ("<!doctype html><meta charset=utf-8><style>@font-face{font-family:U;"
             "src:url(FUENTE) format('woff2')} body{font-family:U;margin:0;height:2000px}"
             "h1{margin:0}</style>"
             "<h1>Presupuesto para Ana</h1>")


class Pdf(ConPaneles):
    PREFIJO = "orvesta-pdf-"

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
