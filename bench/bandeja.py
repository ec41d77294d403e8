#!/usr/bin/env python3
"""The tray's menu opened by a panel, against a baseline in the same run. A panel sends
AboutToShow and GetLayout together; the program builds the menu from a fresh day summary, so an
opening costs a read of the data file and a call into the logic core. The baseline is a read of
the same status item's tooltip, which the program answers without the core. The program runs on
a virtual display with a private bus, with the shipped logic core and a data document of about
1 MB (5 000 tasks, a few timed today); --eterno gives it a core that never returns instead.

    bench/bandeja.py [--veces 60] [--programa build/orvesta] [--eterno]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

AQUI = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(AQUI, "..", "tests", "e2e")
sys.path.insert(0, E2E)
from escritorio import PYTHON_DEL_SISTEMA, Escritorio, Orvesta, espera  # noqa: E402


def documento():
    hoy = time.strftime("%Y-%m-%d")
    tareas = [{"id": f"t{i}", "t": f"Tarea número {i} con algo de texto para llenar",
               "fecha": hoy if i % 500 == 0 else "2023-01-01", "hora": "",
               "hecha": i % 500 != 0} for i in range(5000)]
    notas = [{"id": f"n{i}", "texto": "a" * 120} for i in range(2000)]
    return json.dumps({"rev": 1, "tareas": tareas, "notas": notas}, ensure_ascii=False)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--veces", type=int, default=60)
    a.add_argument("--programa", default=os.path.join(AQUI, "..", "build", "orvesta"))
    a.add_argument("--eterno", action="store_true", help="a logic core that never returns")
    args = a.parse_args()
    with Escritorio() as escritorio, tempfile.TemporaryDirectory() as pagina:
        nucleo = (os.path.join(E2E, "nucleo_eterno", "nucleo.js") if args.eterno
                  else os.path.join(AQUI, "..", "resources", "nucleo.js"))
        shutil.copy(nucleo, os.path.join(pagina, "nucleo.js"))
        vigia = escritorio.vigia_del_panel()
        try:
            with Orvesta(escritorio, pagina=pagina, programa=os.path.abspath(args.programa)) as o:
                texto = documento()
                o.escribe_datos(texto)
                o.espera_carga(plazo=60)
                o.espera(lambda: o.lineas_con("refresco"), plazo=60, que="el primer refresco")
                servicio = escritorio.servicio_de_bandeja()
                r = subprocess.run([PYTHON_DEL_SISTEMA, os.path.join(E2E, "panel.py"), servicio,
                                    str(args.veces)], env=escritorio.entorno(),
                                   capture_output=True, text=True, check=True,
                                   timeout=args.veces * 30 + 60)
                m = json.loads(r.stdout)
        finally:
            vigia.terminate()
            vigia.wait()
    menu, base = statistics.median(m["ms"]), statistics.median(m["base_ms"])
    print(f"documento: {len(texto.encode()) / 1e6:.2f} MB; núcleo: "
          f"{'eterno' if args.eterno else 'el de serie'}; {args.veces} aperturas")
    print(f"  menú de la bandeja (AboutToShow + GetLayout): mediana {menu:.2f} ms, "
          f"máximo {max(m['ms']):.2f} ms")
    print(f"  base (leer ToolTip):                          mediana {base:.2f} ms")
    print(f"  ratio: {menu / max(base, 1e-6):.2f}")


if __name__ == "__main__":
    main()
