"""The page's file input goes through the desktop's chooser: one file, and cancelling gives
nothing."""

import os
import shutil
import tempfile
import time
import unittest

from escritorio import ConEscritorio, espera

# A 1x1 PNG.
PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                    "1f15c4890000000d49444154789c6360f8cfc0f01f0005fe02fe"
                    "a7d6a4a90000000049454e44ae426082")


class Archivo(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.lugar = tempfile.mkdtemp(prefix="orvesta-archivo-")
        self.addCleanup(shutil.rmtree, self.lugar, True)
        # The chooser notes what it opened among the recent files: here, not in the user's.
        self.orvesta = o = self.arranca(entorno={"XDG_DATA_HOME": os.path.join(self.lugar, "xdg")})
        o.espera_carga()
        self.ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        # An input over the whole page that asks for several files of any kind: the host
        # offers images only, one at a time, whatever the page asks.
        o.evalua("""
            const c = document.createElement('input'); c.type = 'file'; c.multiple = true;
            c.style = 'position:fixed;left:0;top:0;width:100vw;height:100vh;opacity:0.01';
            c.onchange = () => informa({tipo: 'elegidos', nombres: [...c.files].map(f => f.name)});
            c.addEventListener('cancel', () => informa({tipo: 'cancelado'}));
            document.body.append(c); return null;""")

    def abre_selector(self):
        x, y, ancho, alto = self.escritorio.geometria(self.ventana)
        # Not the screen's centre, where the pointer starts (a move there never completes).
        self.escritorio.x("xdotool", "mousemove", "--sync", str(x + ancho // 3), str(y + alto // 3),
                          comprueba=True)
        self.escritorio.x("xdotool", "click", "1", comprueba=True)
        todas = lambda: set(self.escritorio.ventanas_visibles(".")) - {self.ventana}
        return espera(lambda: sorted(todas()), que="el selector de archivos")[0]

    def teclea(self, dialogo, *acciones):
        self.escritorio.x("xdotool", "windowfocus", "--sync", dialogo)
        for a in acciones:
            if a == ("key", "Return"):
                # The chooser completes a path as it is typed: a Return that comes while its
                # list of completions is open only closes the list.
                self.escritorio.espera_quieta()
            self.escritorio.x("xdotool", *a, comprueba=True)
            time.sleep(0.2)

    def test_elige_una_imagen(self):
        foto = os.path.join(self.lugar, "foto.png")
        with open(foto, "wb") as f:
            f.write(PNG)
        dialogo = self.abre_selector()
        self.teclea(dialogo, ("key", "ctrl+l"), ("type", "--delay", "20", foto),
                    ("key", "Return"))
        r = espera(lambda: self.orvesta.de_tipo("elegidos"), que="el archivo elegido")
        self.assertEqual(r[0]["nombres"], ["foto.png"])

    def test_cancelar_no_da_nada(self):
        dialogo = self.abre_selector()
        self.teclea(dialogo, ("key", "Escape"))
        espera(lambda: self.orvesta.de_tipo("cancelado"), que="la cancelación")
        self.assertEqual(self.orvesta.de_tipo("elegidos"), [])
        self.assertEqual(self.orvesta.evalua("return document.querySelector('input').files.length"), 0)


if __name__ == "__main__":
    unittest.main()
