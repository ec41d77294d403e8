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


class PorUnEnlace(ConEscritorio):
    """The data file as a link into a synced folder: read and stored through the link, and a
    change the sync tool makes beside the link's target reaches the page."""

    def setUp(self):
        super().setUp()
        raiz = tempfile.mkdtemp(prefix="orvesta-e2e-enlace-")
        self.addCleanup(shutil.rmtree, raiz, True)
        self.datos, self.nube, self.otra = (os.path.join(raiz, n)
                                            for n in ("datos", "nube", "otra nube"))
        for carpeta in (self.datos, self.nube, self.otra):
            os.makedirs(carpeta)
        self.enlace = os.path.join(self.datos, "datos.json")

    def sincroniza(self, carpeta, texto):
        """Replaces datos.json in `carpeta` as a sync tool does: a new file renamed over it."""
        temporal = os.path.join(carpeta, ".sincronizando")
        with open(temporal, "w", encoding="utf-8") as f:
            f.write(texto)
        os.replace(temporal, os.path.join(carpeta, "datos.json"))

    def apunta(self, destino):
        """Points the link elsewhere, replacing it in one rename."""
        temporal = os.path.join(self.datos, ".enlace")
        os.symlink(destino, temporal)
        os.replace(temporal, self.enlace)

    def test_se_lee_se_guarda_y_se_ven_sus_cambios(self):
        self.sincroniza(self.nube, json.dumps({"rev": 3}))
        os.symlink(os.path.join(self.nube, "datos.json"), self.enlace)
        o = self.arranca(datos=self.datos)
        o.espera_carga()
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"),
                         {"json": json.dumps({"rev": 3})})
        cuatro = json.dumps({"rev": 4})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(cuatro)}, base: 3}})")
        self.assertEqual(r, {"ok": True})
        self.assertTrue(os.path.islink(self.enlace))
        with open(os.path.join(self.nube, "datos.json"), encoding="utf-8") as f:
            self.assertEqual(f.read(), cuatro)

        # Replaced beside the link's target: the page is told.
        cinco = json.dumps({"rev": 5, "de": "la nube"})
        self.sincroniza(self.nube, cinco)
        o.espera(lambda: o.llamadas("externo") == [{"j": cinco}], que="externo(j) de la nube")

        # The link pointed to another file: that file arrives, and so do changes beside it.
        seis, siete = json.dumps({"rev": 6, "de": "otra"}), json.dumps({"rev": 7, "de": "otra"})
        self.sincroniza(self.otra, seis)
        self.apunta(os.path.join(self.otra, "datos.json"))
        o.espera(lambda: o.llamadas("externo")[-1:] == [{"j": seis}], que="externo(j) de otra")
        self.sincroniza(self.otra, siete)
        o.espera(lambda: o.llamadas("externo")[-1:] == [{"j": siete}], que="externo(j) siguiente")
        ocho = json.dumps({"rev": 8})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(ocho)}, base: 7}})")
        self.assertEqual(r, {"ok": True})
        with open(os.path.join(self.otra, "datos.json"), encoding="utf-8") as f:
            self.assertEqual(f.read(), ocho)
        self.assertEqual(sorted(os.listdir(self.datos)), ["copias", "datos.json"])

    def test_un_enlace_a_nada_es_un_error_que_lo_nombra(self):
        # The synced drive is not mounted yet.
        falta = os.path.join(self.nube, "sin montar", "datos.json")
        os.symlink(falta, self.enlace)
        o = self.arranca(datos=self.datos)
        o.espera_carga()
        error = f"el enlace «{self.enlace}» lleva a «{falta}», que no existe"
        self.assertEqual(o.evalua("return await tovel({que: 'carga'})"), {"error": error})
        uno = json.dumps({"rev": 1})
        r = o.evalua(f"return await tovel({{que: 'guarda', json: {json.dumps(uno)}, base: 0}})")
        self.assertEqual(r, {"ok": False, "error": error})
        self.assertEqual(os.listdir(self.datos), ["datos.json"])
        self.assertEqual(os.readlink(self.enlace), falta)
        self.assertEqual(os.listdir(self.nube), [])
        self.assertEqual(o.llamadas("externo"), [])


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
