"""The page's process killed while it hands the host a store of 10 MB: the data file is then
the document before or the one after, whole, never a mix or a part of either."""

import json
import os
import signal
import shutil
import tempfile
import time
import unittest

from escritorio import ConEscritorio, Orvesta, espera

TAMANO = 10 << 20


def documento(rev, relleno):
    # As the page's JSON.stringify writes it.
    return json.dumps({"rev": rev, "x": relleno * TAMANO}, separators=(",", ":"))


# Builds the next document in the page and posts the store, reporting just before (ANTES >= 0,
# then spinning that many ms) or right after (ANTES < 0); the reply, if the page lives to get
# it, is reported too.
GUARDA = """
const c = await tovel({que: 'carga'});
const rev = JSON.parse(c.json).rev;
const nuevo = JSON.stringify({rev: rev + 1, x: RELLENO.repeat(TAMANO)});
if (ANTES >= 0) { informa({tipo: 'enviada', rev}); const fin = performance.now() + ANTES;
                 while (performance.now() < fin) {} }
tovel({que: 'guarda', json: nuevo, base: rev}).then(
    (v) => informa({tipo: 'guardada', rev, valor: v}));
if (ANTES < 0) informa({tipo: 'enviada', rev});
return null;
"""


class GuardaInterrumpida(ConEscritorio):
    def test_el_archivo_es_el_de_antes_o_el_nuevo(self):
        carpeta = tempfile.mkdtemp(prefix="orvesta-interrumpida-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        datos = os.path.join(carpeta, "datos")
        os.makedirs(datos)
        archivo = os.path.join(datos, "datos.json")
        antes = documento(1, "a")
        with open(archivo, "w") as f:
            f.write(antes)

        # (the page's wait between report and post, in ms, or -1 to report after posting; the
        # test's wait after the report, in s): killed before the post, while the page serializes,
        # as the message crosses, while the host checks and writes, after.
        # Here the store is whole on disk some 50 to 100 ms after the report; that span is
        # tried closely, the rest sparsely.
        momentos = [(40, 0), (0, 0), (0, 0.03), (0, 0.05), (0, 0.06), (0, 0.07), (0, 0.08),
                    (0, 0.09), (0, 0.1), (0, 0.15), (0, 0.3), (-1, 0), (-1, 0.2)]
        resultados = []
        for ronda, (antesMs, despues) in enumerate(momentos):
            with self.subTest(ronda=ronda, antes=antesMs, despues=despues):
                rev = json.loads(antes)["rev"]
                relleno = "bcdefghijklmnopq"[ronda]
                nuevo = documento(rev + 1, relleno)
                with Orvesta(self.escritorio, datos=datos) as o:
                    ahora = self.ronda(o, rev, relleno, antesMs, despues)
                self.assertIn(ahora, (antes, nuevo), "the file is one document, whole")
                # Nothing half-written beside it.
                self.assertEqual(sorted(n for n in os.listdir(datos) if n != "copias"),
                                 ["datos.json"])
                resultados.append("nuevo" if ahora == nuevo else "antes")
                antes = ahora
        print("interrupted stores:", resultados)

    def ronda(self, o, rev, relleno, antesMs, despues):
        """One store cut short; the data file as the reloaded page finds it."""
        o.espera_carga()
        web = espera(lambda: o.hijos("WebKitWebProcess"), que="el proceso web")
        script = (GUARDA.replace("RELLENO", json.dumps(relleno))
                  .replace("TAMANO", str(TAMANO)).replace("ANTES", str(antesMs)))
        o.ordenes.put({"n": 1000 + rev, "js": script})
        o.espera(lambda: o.de_tipo("enviada", rev=rev), plazo=60, que="el envío")
        time.sleep(despues)
        for pid in web:
            os.kill(pid, signal.SIGKILL)
        o.espera_carga(2, plazo=60)
        self.assertIsNone(o.proceso.poll(), "the program lives on")
        with open(os.path.join(o.datos, "datos.json")) as f:
            ahora = f.read()
        # The reloaded page is handed that same whole document.
        visto = o.evalua("const j = (await tovel({que: 'carga'})).json;"
                         "return [j.length, JSON.parse(j).rev]")
        self.assertEqual(visto, [len(ahora), json.loads(ahora)["rev"]])
        return ahora


if __name__ == "__main__":
    unittest.main()
