#!/usr/bin/env python3
"""Idle: with the window hidden, how often Orvesta wakes up. Starts it at login (window hidden)
on a virtual display with a private bus, lets it settle, then over a period counts:

- the wake-ups of its main thread: each wait of the main loop in poll() that ends, read with
  strace attached to that thread alone (a poll that finds work waiting does not wait, and is
  part of the same wake-up);
- the context switches of the other threads; without strace, of the main thread and of all
  threads instead, which also count each wait on a lock and each time a thread is preempted.

The data folder holds a small document with nothing due, as a user's would: the minute clock
then runs the logic core each time. The only timer of its own is the minute clock, so the main
thread should wake about once a minute. WebKit adds a check that the hidden page's process
still answers, 20 s after the window hides and then at twice the last interval each time.

    bench/reposo.py [--segundos 60] [--asiento 5] [--programa build/orvesta]
"""

import argparse
import json
import os
import re
import shutil
import signal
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


def esperas(ruta):
    """Waits in poll() that ended, from strace's -T output: calls that took a millisecond or more
    (the time spent is the last field, "<0.000123>"). The wait under way when strace attaches
    goes on as "restart_syscall"."""
    cuenta = 0
    with open(ruta) as f:
        for linea in f:
            m = re.search(r"<(\d+\.\d+)>$", linea.strip())
            if m and linea.startswith(("poll(", "ppoll(", "restart_syscall(")) \
                    and float(m.group(1)) >= 0.001:
                cuenta += 1
    return cuenta


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--segundos", type=float, default=60)
    a.add_argument("--programa", default=os.path.join(AQUI, "..", "build", "orvesta"))
    a.add_argument("--asiento", type=float, default=5,
                   help="seconds to let it settle after the page has loaded")
    args = a.parse_args()
    with Escritorio() as escritorio, tempfile.TemporaryDirectory() as datos, \
            tempfile.TemporaryDirectory() as aparte:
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
            # Outside the data folder, whose watcher would wake the program for each line.
            traza = os.path.join(aparte, "traza")
            st = None
            if shutil.which("strace"):
                st = subprocess.Popen(["strace", "-qq", "-T", "-p", str(p.pid),
                                       "-e", "trace=poll,ppoll,restart_syscall", "-o", traza])
            antes = cambios(p.pid)
            time.sleep(args.segundos)
            despues = cambios(p.pid)
            if st:
                st.send_signal(signal.SIGINT)
                st.wait()
                despiertos = esperas(traza)
            principal = despues.get(p.pid, 0) - antes.get(p.pid, 0)
            todos = sum(n - antes.get(t, 0) for t, n in despues.items())
        finally:
            p.terminate()
            p.wait()
    minuto = 60 / args.segundos
    if st:
        # The tracer stops the main thread at each of its system calls: its own switches are
        # strace's then, and only the other threads' are told.
        medida = (f"hilo principal {despiertos} despertares ({despiertos * minuto:.1f}/min); "
                  f"cambios de contexto de los demás hilos {todos - principal}")
    else:
        medida = (f"sin strace, cambios de contexto: hilo principal {principal} "
                  f"({principal * minuto:.1f}/min), todos los hilos {todos}")
    print(f"reposo: {args.segundos:.0f} s con la ventana oculta: {medida}")

if __name__ == "__main__":
    main()
