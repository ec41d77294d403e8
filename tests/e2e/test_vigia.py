"""The watcher and the debounced refresh, seen from the real page."""

import json
import os
import shutil
import stat
import tempfile
import time
import unittest

from escritorio import ConEscritorio, espera


class Vigia(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.orvesta = self.arranca()
        self.orvesta.espera_carga()

    def refrescos(self):
        return self.orvesta.lineas_con("refresco")

    def calma(self, segundos=1.2):
        """Waits until no refresh has run for `segundos`; returns the refreshes so far."""
        visto = len(self.refrescos())
        quieto = time.monotonic()
        while time.monotonic() - quieto < segundos:
            time.sleep(0.1)
            if len(self.refrescos()) != visto:
                visto, quieto = len(self.refrescos()), time.monotonic()
        return visto

    def test_cambio_de_fuera_llega_una_vez(self):
        o = self.orvesta
        antes = self.calma()
        texto = json.dumps({"rev": 5, "de": "fuera", "ñ": "✓"}, ensure_ascii=False)
        o.escribe_datos(texto)
        espera(lambda: o.llamadas("externo"), que="externo(j)")
        self.assertEqual(self.calma(), antes + 1)
        self.assertEqual(o.llamadas("externo"), [{"j": texto}])
        # The page's next store on that document goes through: the marker was adopted.
        seis = json.dumps({"rev": 6})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(seis)}, base: 5}})")
        self.assertEqual(r, {"ok": True})

    def test_lo_propio_no_vuelve(self):
        o = self.orvesta
        antes = self.calma()
        uno = json.dumps({"rev": 1})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(uno)}, base: 0}})")
        self.assertEqual(r, {"ok": True})
        # The store's own refresh runs once; the folder event it caused changes nothing.
        self.assertEqual(self.calma(), antes + 1)
        self.assertEqual(o.llamadas("externo"), [])

    def test_basura_y_otros_archivos_no_llegan(self):
        o = self.orvesta
        antes = self.calma()
        o.escribe_datos("{roto")
        with open(os.path.join(o.datos, "calendario.json"), "w") as f:
            f.write("[]")
        self.assertEqual(self.calma(), antes)
        self.assertEqual(o.llamadas("externo"), [])
        # A later valid file still arrives.
        o.escribe_datos('{"rev": 2}')
        espera(lambda: o.llamadas("externo"), que="externo(j)")
        self.assertEqual(o.llamadas("externo"), [{"j": '{"rev": 2}'}])

    def test_traido_de_otra_carpeta(self):
        # As a sync tool does: the file is written elsewhere, then moved in over the data file.
        o = self.orvesta
        antes = self.calma()
        fuera = os.path.join(o.temporal, "sincronizada")
        os.makedirs(fuera)
        texto = json.dumps({"rev": 8, "de": "otra carpeta"})
        with open(os.path.join(fuera, "datos.json"), "w", encoding="utf-8") as f:
            f.write(texto)
        os.rename(os.path.join(fuera, "datos.json"), os.path.join(o.datos, "datos.json"))
        espera(lambda: o.llamadas("externo"), que="externo(j)")
        self.assertEqual(self.calma(), antes + 1)
        self.assertEqual(o.llamadas("externo"), [{"j": texto}])

    def test_tres_peticiones_un_refresco(self):
        o = self.orvesta
        antes = self.calma()
        o.evalua("""
            for (let i = 1; i <= 3; i++) {
              const json = JSON.stringify({rev: i});
              const r = await tovel({que: 'guarda', json, base: i - 1});
              if (!r.ok) throw new Error('guarda ' + i);
              informa({tipo: 'guardado', i});
              if (i < 3) await espera(200);
            }
            return null;""")
        tercero = espera(lambda: o.de_tipo("guardado", i=3), que="el tercer guardado")[0]["_t"]
        self.assertEqual(self.calma(), antes + 1)
        cuando = self.refrescos()[-1][0]
        # 0.6 s after the third request, less the time its report took to come back.
        self.assertGreater(cuando - tercero, 0.35)
        self.assertLess(cuando - tercero, 1.5)


class AntesDeLaCarga(ConEscritorio):
    """An outside change while the page is still loading: adopted and refreshed, never sent."""

    def test_el_cambio_espera_a_la_carga_de_la_pagina(self):
        o = self.arranca(retenida=True)  # the page's load waits for suelta()
        o.espera(lambda: o.lineas_con("refresco"), que="el refresco del arranque")
        texto = json.dumps({"rev": 3, "de": "fuera"})
        o.escribe_datos(texto)
        o.espera(lambda: len(o.lineas_con("refresco")) >= 2, que="el refresco del cambio")
        self.assertEqual(o.de_tipo("cargada"), [])
        o.suelta()
        o.espera_carga()
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"json": texto})
        time.sleep(0.5)
        self.assertEqual(o.llamadas("externo"), [])
        # The change became the marker: a store based on it goes through.
        cuatro = json.dumps({"rev": 4})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(cuatro)}, base: 3}})")
        self.assertEqual(r, {"ok": True})


AVISO_SIN_COPIAS = ("El archivo de datos estaba dañado y no había copias. "
                    "Está apartado en la carpeta de Orvesta.")


class NoEsUnArchivo(ConEscritorio):
    """A FIFO in place of the data file never freezes the program: it is set aside as damaged."""

    def fifo(self, carpeta):
        os.makedirs(carpeta, exist_ok=True)
        temporal = os.path.join(carpeta, ".f")
        os.mkfifo(temporal)
        os.rename(temporal, os.path.join(carpeta, "datos.json"))

    def apartados(self, o):
        return [n for n in os.listdir(o.datos) if n.startswith("dañado-")]

    def comprueba_apartado(self, o):
        # The host still answers: nothing waited on the FIFO, the folder event included.
        r = o.evalua("return await tovel({que: 'carga'})", plazo=20)
        self.assertEqual(r, {"json": "", "aviso": AVISO_SIN_COPIAS})
        apartados = self.apartados(o)
        self.assertEqual(len(apartados), 1, apartados)
        self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(o.datos, apartados[0])).st_mode))
        self.assertEqual(o.llamadas("externo"), [])

    def test_puesto_mientras_corre(self):
        o = self.arranca()
        o.espera_carga()
        self.fifo(o.datos)
        time.sleep(0.5)  # the folder event has been handled by now
        self.comprueba_apartado(o)

    def test_puesto_antes_del_arranque(self):
        carpeta = tempfile.mkdtemp(prefix="orvesta-e2e-fifo-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        datos = os.path.join(carpeta, "datos")
        self.fifo(datos)
        o = self.arranca(datos=datos)
        o.espera_carga()
        self.comprueba_apartado(o)


if __name__ == "__main__":
    unittest.main()
