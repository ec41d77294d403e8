"""The clock set back and forth across midnight while the program runs: the day's backup is
made once for each local day, from the file as it was before that day's first store, and a day
met again keeps the backup it has.

The program's clock is moved with libfaketime and a time stamp file the test rewrites, so the
machine's own clock is never touched."""

import json
import os
import shutil
import tempfile
import unittest

from escritorio import ConEscritorio

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# Three hours east of UTC, with no time zone files needed: local midnight is 21:00 UTC, so a
# day taken in UTC names every backup below by the day before.
ZONA = "<+03>-3"


@unittest.skipUnless(os.path.exists(LIBFAKETIME), "libfaketime is not installed")
class RelojQueSalta(ConEscritorio):
    def test_una_copia_por_dia_local_aunque_el_reloj_vuelva_atras(self):
        carpeta = tempfile.mkdtemp(prefix="orvesta-reloj-")
        self.addCleanup(shutil.rmtree, carpeta, True)
        self.sello = os.path.join(carpeta, "hora")
        self.pon_hora("2024-05-01 23:59:30")
        o = self.arranca(entorno={
            "LD_PRELOAD": LIBFAKETIME,
            "FAKETIME_TIMESTAMP_FILE": self.sello,
            "FAKETIME_NO_CACHE": "1",
            # GLib's timeouts and the page's own timers keep the real, steady clock.
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            # Files keep their real times, as they do when the clock is set.
            "NO_FAKE_STAT": "1",
            "TZ": ZONA,
        })
        o.escribe_datos('{"rev":1}')
        o.espera_carga()
        copias = os.path.join(o.datos, "copias")

        # (local time set, the backups folder after a store made then)
        pasos = [
            ("2024-05-01 23:59:30", {"2024-05-01.json": 1}),
            ("2024-05-02 00:00:30", {"2024-05-01.json": 1, "2024-05-02.json": 2}),
            ("2024-05-01 23:59:40", {"2024-05-01.json": 1, "2024-05-02.json": 2}),  # back
            ("2024-05-02 00:01:00", {"2024-05-01.json": 1, "2024-05-02.json": 2}),
            ("2024-05-03 00:00:10",
             {"2024-05-01.json": 1, "2024-05-02.json": 2, "2024-05-03.json": 5}),
            ("2024-04-30 12:00:00",  # a day before any backup
             {"2024-04-30.json": 6, "2024-05-01.json": 1, "2024-05-02.json": 2,
              "2024-05-03.json": 5}),
        ]
        for rev, (hora, esperadas) in enumerate(pasos, start=1):
            with self.subTest(hora=hora):
                self.pon_hora(hora)
                r = o.evalua(f"return await tovel({{que: 'guarda', json: '{{\"rev\":{rev + 1}}}',"
                             f" base: {rev}}})")
                self.assertEqual(r, {"ok": True})
                vistas = {}
                for nombre in sorted(os.listdir(copias)):
                    with open(os.path.join(copias, nombre)) as f:
                        vistas[nombre] = json.loads(f.read())["rev"]
                self.assertEqual(vistas, esperadas)
                self.assertEqual(json.loads(o.lee_datos())["rev"], rev + 1)

    def pon_hora(self, hora):
        # "@" and a local time: the clock starts there and runs on.
        temporal = self.sello + ".nuevo"
        with open(temporal, "w") as f:
            f.write("@" + hora + "\n")
        os.replace(temporal, self.sello)


if __name__ == "__main__":
    unittest.main()
