#!/usr/bin/env python3
"""Idle: with the window hidden, how often Orvesta wakes up. Starts it at login (window hidden)
on a virtual display with a private bus, lets it settle, then counts the context switches of
its main thread (each wake-up of the main loop is one) and of all its threads over a period.
The data folder holds a small document with nothing due, as a user's would: the minute clock
then runs the logic core each time. The only timer of its own is the minute clock, so the main
thread should wake about once a minute.

    bench/reposo.py [--segundos 60] [--programa build/orvesta]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "tests", "e2e"))
from escritorio import Escritorio, espera  # noqa: E402


# Notes and a task, no reminder and no event.
DOCUMENTO = {"rev": 1,
             "notas": [{"id": f"n{i}", "t": f"Llamar a Ana por el presupuesto {i}"} for i in range(200)],
             "tareas": [{"id": "t1", "t": "Comprar pan", "hecha": False}]}


def cambios(pid):
    """Context switches so far of each thread of `pid`: {thread id: count}."""
    cuenta = {}
    for t in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{t}/status") as f:
                cuenta[int(t)] = sum(int(l.split()[1]) for l in f if l.startswith(
                    ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except OSError:
            pass
    return cuenta


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--segundos", type=float, default=60)
    a.add_argument("--programa", default=os.path.join(AQUI, "..", "build", "orvesta"))
    a.add_argument("--asiento", type=float, default=5,
                   help="seconds to let it settle after the page has loaded")
    args = a.parse_args()
    with Escritorio() as escritorio, tempfile.TemporaryDirectory() as datos:
        with open(os.path.join(datos, "datos.json"), "w", encoding="utf-8") as f:
            json.dump(DOCUMENTO, f, ensure_ascii=False)
        entorno = escritorio.entorno()
        entorno.update({"TOVEL_DATOS": datos, "GSETTINGS_BACKEND": "memory",
                        "ORVESTA_RECURSOS": os.path.join(AQUI, "..", "resources"),
                        "G_MESSAGES_DEBUG": "Orvesta"})
        if os.geteuid() == 0:
            entorno["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
        p = subprocess.Popen([args.programa, "--inicio-sesion"], env=entorno,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cargada = threading.Event()

        def lee():
            for linea in p.stdout:
                if "página cargada" in linea:
                    cargada.set()

        threading.Thread(target=lee, daemon=True).start()
        try:
            espera(cargada.is_set, 60, "la carga de la página")
            time.sleep(args.asiento)  # the launch's refresh and the page's first work are over
            antes = cambios(p.pid)
            time.sleep(args.segundos)
            despues = cambios(p.pid)
            principal = despues.get(p.pid, 0) - antes.get(p.pid, 0)
            todos = sum(n - antes.get(t, 0) for t, n in despues.items())
        finally:
            p.terminate()
            p.wait()
    por_minuto = principal * 60 / args.segundos
    print(f"reposo: {args.segundos:.0f} s con la ventana oculta: hilo principal {principal} "
          f"despertares ({por_minuto:.1f}/min), todos los hilos {todos}")


if __name__ == "__main__":
    main()
