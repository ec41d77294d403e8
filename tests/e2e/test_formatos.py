"""How the organizer writes amounts, dates and bold text, in the real web view."""

import unittest

from organizador import UnOrganizador

# The ink of a word drawn in the page's typeface at a weight: bold must draw more of it.
TINTA = """
    const tinta = async (peso) => {
      await document.fonts.load(peso + ' 40px Urbanist');
      const lienzo = document.createElement('canvas');
      lienzo.width = 400; lienzo.height = 80;
      const c = lienzo.getContext('2d');
      c.font = peso + ' 40px Urbanist';
      c.fillText('Total 1.200,50', 10, 55);
      const px = c.getImageData(0, 0, 400, 80).data;
      let n = 0;
      for (let i = 3; i < px.length; i += 4) n += px[i];
      return n;
    };
"""


class Formatos(UnOrganizador):
    def test_la_negrita_se_ve(self):
        normal, negrita = self.o.evalua(TINTA + "return [await tinta(400), await tinta(700)];")
        self.assertGreater(negrita, normal * 1.15)

    def test_el_dinero_de_hoy_en_euros(self):
        r = self.o.evalua("""
            O.cambia((d) => { d.dinero = { meta: 3000, cobros: [
              { id: 'c1', t: 'Boda', importe: 1200.5, cobrado: false }] }; });
            O.ir('hoy', false);
            return [...document.querySelectorAll('#vista p.suave')].map((p) => p.textContent)
              .find((t) => t.startsWith('Por cobrar'));""")
        self.assertEqual(r, "Por cobrar: 1.200,50\u00a0€")


class EscritorioEnIngles(UnOrganizador):
    ENTORNO = {"LANGUAGE": "en_US", "LANG": "en_US.UTF-8", "LC_ALL": ""}

    def test_la_pagina_habla_espanol_aunque_el_escritorio_no(self):
        r = self.o.evalua("""
            return [navigator.language, new Intl.NumberFormat().format(1200.5),
                    new Intl.DateTimeFormat(undefined, { month: 'long' }).format(new Date(2026, 11, 25))];""")
        self.assertEqual(r, ["es-ES", "1200,5", "diciembre"])


if __name__ == "__main__":
    unittest.main()
