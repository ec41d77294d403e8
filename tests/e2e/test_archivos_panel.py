"""Export, import and the projects folder through the page's bridge, answered in the real file
chooser with the keyboard, as a user would."""

import json
import os
import unittest

from escritorio import espera
from paneles import ConPaneles

TITULO_CARPETA = "Elige dónde guardas tus proyectos. Solo se pregunta una vez."
SUBCARPETAS = ["01 Bruto", "02 Audio", "03 Proyecto", "04 Export", "05 Documentos"]


class ArchivosConPanel(ConPaneles):
    PREFIJO = "orvesta-archivos-"

    def test_exporta_al_archivo_elegido(self):
        destino = os.path.join(self.lugar, "mis datos.json")
        texto = json.dumps({"rev": 4, "nota": "ñandú ✓"}, ensure_ascii=False)
        n = self.encarga({"que": "exporta", "json": texto, "nombre": "copia.json"})
        d = self.dialogo()
        # A dialog of the main window, not a window of its own.
        transitoria = self.escritorio.x("xprop", "-id", d, "WM_TRANSIENT_FOR")
        self.assertEqual(int(transitoria.split()[-1], 16), int(self.ventana))
        self.teclea(d, ("key", "ctrl+a"), ("type", "--delay", "20", destino), ("key", "Return"))
        self.assertEqual(self.respuesta(n), {"ok": True})
        with open(destino, encoding="utf-8") as f:
            self.assertEqual(f.read(), texto)
        self.assertEqual(sorted(os.listdir(self.lugar)),
                         sorted(["mis datos.json", "xdg", "config", "anota.sh"]))

    def test_importa_el_archivo_elegido(self):
        origen = os.path.join(self.lugar, "traido.json")
        texto = json.dumps({"rev": 9, "nombre": "José"}, ensure_ascii=False)
        with open(origen, "w", encoding="utf-8") as f:
            f.write(texto)
        n = self.encarga({"que": "importa"})
        d = self.dialogo()
        self.teclea(d, ("key", "ctrl+l"), ("type", "--delay", "20", origen), ("key", "Return"))
        self.assertEqual(self.respuesta(n), {"json": texto})
        # Cancelled: the empty text.
        n = self.encarga({"que": "importa"})
        self.teclea(self.dialogo(), ("key", "Escape"))
        self.assertEqual(self.respuesta(n), {"json": ""})

    def test_carpeta_de_proyectos_elegida_una_vez(self):
        proyectos = os.path.join(self.lugar, "Proyectos")
        os.mkdir(proyectos)
        n = self.encarga({"que": "carpeta", "ruta": "", "nombre": " Mi/Disco: 2024. "})
        d = self.dialogo()
        self.assertEqual(self.escritorio.x("xdotool", "getwindowname", d), TITULO_CARPETA)
        # Out of the recent files, where a typed folder cannot be chosen, then the folder.
        self.teclea(d, ("key", "alt+Home"), ("key", "ctrl+l"),
                    ("type", "--delay", "20", proyectos + "/"), ("key", "Return"))
        hecho = os.path.join(proyectos, "Mi-Disco- 2024")
        self.assertEqual(self.respuesta(n), {"ruta": hecho})
        self.assertEqual(sorted(os.listdir(hecho)), SUBCARPETAS)
        espera(self.carpetas_abiertas, que="la carpeta abierta")
        # Asked once: the next project goes to the same folder without a panel.
        r = self.orvesta.evalua("return await tovel({que: 'carpeta', nombre: 'Viaje'})")
        self.assertEqual(r, {"ruta": os.path.join(proyectos, "Viaje")})
        # And a folder the page already knows is opened as it is.
        r = self.orvesta.evalua(f"return await tovel({{que: 'carpeta', ruta: {json.dumps(hecho)}}})")
        self.assertEqual(r, {"ruta": hecho})
        espera(lambda: len(self.carpetas_abiertas()) >= 3, que="tres carpetas abiertas")
        self.assertEqual(self.carpetas_abiertas(), [hecho, os.path.join(proyectos, "Viaje"), hecho])


if __name__ == "__main__":
    unittest.main()
