#!/usr/bin/env python3
"""Memory: how much a large data document raises the resident size of the real program. Starts
Orvesta with the test page on a virtual display with a private bus, then has the page store
("guarda") and load ("carga") a document of the given size a few times, and reads the resident
size of the program's own process before, at its peak, and after. The web process is a process
of its own, holding the page's copy of the document: it is shown apart and not counted.

The figures are ratios to the document's size, the baseline of this run:

    bench/memoria.py [--megas 50] [--vueltas 3] [--programa build/orvesta] [--meta 3]

Exits with 1 when --meta is given and the rise after the work is above it.
"""

import argparse
import os
import sys
import time

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "tests", "e2e"))
from escritorio import Escritorio, Orvesta  # noqa: E402


def kib(pid, campo):
    """A size from /proc/<pid>/status, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        for linea in f:
            if linea.startswith(campo + ":"):
                return int(linea.split()[1]) * 1024
    return 0


def olvida_pico(pid):
    # Writing 5 to clear_refs resets the peak resident size (VmHWM) to the present one.
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


# Builds a document of about `bytes` characters in the page, stores it over whatever is there and
# loads it back, `vueltas` times; answers what the page saw, never the document itself.
TRABAJO = """
const bytes = %d, vueltas = %d;
const nota = (i) => '{"id":"n' + i + '","t":"Llamar a \\\\"Ana\\\\" por el presupuesto ' + i + '"}';
let rev = 1, base = null;
const primera = await tovel({que: 'carga'});
if (primera && primera.json) base = JSON.parse(primera.json).rev;
for (let v = 0; v < vueltas; v++) {
  const partes = [];
  let largo = 0;
  for (let i = 0; largo < bytes - 64; i++) { const n = nota(i); partes.push(n); largo += n.length + 1; }
  rev = (base === null ? 0 : base) + 1;
  const doc = '{"rev":' + rev + ',"v":' + v + ',"notas":[' + partes.join(',') + ']}';
  const g = await tovel({que: 'guarda', json: doc, base: base === null ? 0 : base});
  if (!g || g.ok !== true) return {error: 'guarda: ' + JSON.stringify(g).slice(0, 200)};
  base = rev;
  const c = await tovel({que: 'carga'});
  if (!c || c.json.length !== doc.length) return {error: 'carga: otro documento'};
}
return {largo: bytes, rev: rev};
"""


def web(orvesta):
    total = 0
    for pid in orvesta.hijos("WebKitWebProcess"):
        try:
            total += kib(pid, "VmRSS")
        except OSError:
            pass
    return total


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--megas", type=float, default=50)
    a.add_argument("--vueltas", type=int, default=3)
    a.add_argument("--programa", default=os.path.join(AQUI, "..", "build", "orvesta"))
    a.add_argument("--asiento", type=float, default=3,
                   help="seconds to let it settle before and after the work")
    a.add_argument("--meta", type=float, help="the most the rise may be, in document sizes")
    args = a.parse_args()
    bytes_ = int(args.megas * 1000 * 1000)
    with Escritorio() as escritorio, Orvesta(escritorio, programa=args.programa) as orvesta:
        orvesta.espera_carga(plazo=60)
        pid = orvesta.proceso.pid
        time.sleep(args.asiento)
        antes, web_antes = kib(pid, "VmRSS"), web(orvesta)
        pico_propio = olvida_pico(pid)
        r = orvesta.evalua(TRABAJO % (bytes_, args.vueltas), plazo=300)
        if not isinstance(r, dict) or "error" in r:
            sys.exit(f"memoria: la página no pudo: {r}")
        pico = kib(pid, "VmHWM")
        time.sleep(args.asiento)
        despues, web_despues = kib(pid, "VmRSS"), web(orvesta)
    mb = 1000 * 1000
    subida = (despues - antes) / bytes_
    print(f"memoria: documento de {bytes_ / mb:.0f} MB, {args.vueltas} vueltas de guarda y carga")
    print(f"  programa: {antes / mb:.0f} MB antes, {despues / mb:.0f} MB después: "
          f"sube {subida:.2f} veces el documento")
    if pico_propio:
        print(f"  pico: {pico / mb:.0f} MB, {(pico - antes) / bytes_:.2f} veces el documento")
    print(f"  proceso web (no contado): {web_antes / mb:.0f} MB antes, {web_despues / mb:.0f} MB "
          "después")
    if args.meta is not None and subida > args.meta:
        print(f"  por encima de la meta ({args.meta:.2f})")
        sys.exit(1)


if __name__ == "__main__":
    main()
