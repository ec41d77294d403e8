"""The window at the sizes it is used at, from its minimum to a large screen: nothing is cut or
scrolled sideways, and Hoy uses the width it has (no event squeezed over several lines while
half the window is empty). The screenshots of docs/capturas/pantallas are taken here: saved in
ORVESTA_CAPTURAS/pantallas when it names a folder."""

import os
import shutil
import tempfile
import unittest

from organizador import UnOrganizador
from test_organizador import DIA_DE_EJEMPLO, VISTAS

TAMANOS = [(1000, 640), (1366, 768), (1920, 1080), (2560, 1440)]

# What would show a layout gone wrong, measured in the page: the width that does not fit, the
# lines Hoy's events take, how many columns Hoy's cards stand in and the width they leave empty.
MEDIDAS = r"""
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const vista = document.getElementById('vista');
    const sobra = Math.max(document.documentElement.scrollWidth - innerWidth, vista.scrollWidth - vista.clientWidth);
    const linea = parseFloat(getComputedStyle(document.body).lineHeight);
    const eventos = [...vista.querySelectorAll('section.tarjeta')].filter((s) => s.querySelector('h2') && s.querySelector('h2').textContent === 'Agenda')
      .flatMap((s) => [...s.querySelectorAll('li .crece')]).map((e) => Math.round(e.getBoundingClientRect().height / linea));
    const tarjetas = [...vista.querySelectorAll('section.tarjeta')].map((s) => s.getBoundingClientRect());
    const columnas = new Set(tarjetas.map((r) => Math.round(r.left))).size;
    const derecha = Math.max(...tarjetas.map((r) => r.right));
    const dentro = vista.getBoundingClientRect();
    return { sobra, eventos: Math.max(0, ...eventos), columnas,
             vacio: (dentro.right - derecha) / dentro.width, estrecha: Math.min(1e6, ...tarjetas.map((r) => r.width)) };
"""


class Pantallas(UnOrganizador):
    ANCHO, ALTO = 2600, 1500

    def tamano(self, ancho, alto):
        """The page's own size: the window is made as much larger as its borders take."""
        for _ in range(3):
            dentro = self.o.evalua("return [innerWidth, innerHeight]")
            if dentro == [ancho, alto]:
                return
            x, y, w, h = self.escritorio.geometria(self.ventana)
            self.escritorio.x("xdotool", "windowsize", "--sync", self.ventana,
                              str(w + ancho - dentro[0]), str(h + alto - dentro[1]), comprueba=True)
            self.o.evalua("await espera(300);")
        self.assertEqual(self.o.evalua("return [innerWidth, innerHeight]"), [ancho, alto])

    def test_cada_tamano_cabe_y_hoy_usa_el_ancho(self):
        destino = os.environ.get("ORVESTA_CAPTURAS")
        destino = os.path.join(destino, "pantallas") if destino else tempfile.mkdtemp(prefix="orvesta-pantallas-")
        if not os.environ.get("ORVESTA_CAPTURAS"):
            self.addCleanup(shutil.rmtree, destino, True)
        os.makedirs(destino, exist_ok=True)
        self.o.evalua(DIA_DE_EJEMPLO)
        for ancho, alto in TAMANOS:
            self.tamano(ancho, alto)
            for vista in VISTAS:
                with self.subTest(tamano=(ancho, alto), vista=vista):
                    self.o.evalua("O.ir(%r); document.activeElement.blur();" % vista)
                    m = self.o.evalua(MEDIDAS)
                    self.assertLessEqual(m["sobra"], 0, "se sale por la derecha")
                    if vista != "hoy":
                        continue
                    # An event is a line, two at the minimum size.
                    self.assertLessEqual(m["eventos"], 1 if ancho >= 1366 else 2, m)
                    self.assertGreaterEqual(m["estrecha"], 300, m)
                    self.assertLessEqual(m["columnas"], 4, m)
                    self.assertLess(m["vacio"], 0.1, m)
                    ruta = os.path.join(destino, "hoy-%dx%d.png" % (ancho, alto))
                    self.escritorio.x("import", "-window", self.ventana, ruta, comprueba=True)


if __name__ == "__main__":
    unittest.main()
