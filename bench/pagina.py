#!/usr/bin/env python3
"""The organizer's page with a large document: the load to a drawn Hoy view, and a keystroke in
a task to the next frame, each against the same page with an empty document in the same run.

Runs the real program on a virtual display with a private bus (as the end-to-end tests do),
once per document and round, and measures inside the page: the load from the navigation's start
to the first frame with the data drawn; a keystroke from its keydown to the frame after it, for
real keys typed by xdotool into a task's text in Tareas.

    bench/pagina.py [--rondas 3] [--teclas 30] [--tareas 5000] [--programa build/orvesta]
"""

import argparse
import json
import os
import statistics
import sys
import tempfile

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "tests", "e2e"))
from escritorio import Escritorio, Orvesta, espera  # noqa: E402
from organizador import pagina_del_organizador  # noqa: E402

NOTA = ("Notas de la tarea: lo que hay que llevar, a quién llamar y qué quedó pendiente la última vez. " * 3)


def documento(tareas):
    """A document of `tareas` tasks of about 400 bytes each (5 000 make some 2 MB)."""
    lista = [{"id": "k%d" % i, "t": "Tarea número %d, con un texto de longitud normal" % i,
              "fecha": "", "hora": "", "hecha": i % 4 == 3, "notas": NOTA} for i in range(tareas)]
    return json.dumps({"rev": 1, "tareas": lista}, ensure_ascii=False)


MIDE_TECLAS = """
  window.teclas = [];
  document.addEventListener('keydown', (e) => {
    const t0 = performance.now();
    requestAnimationFrame(() => requestAnimationFrame(() => teclas.push(performance.now() - t0)));
  }, true);
  O.ir('tareas');
  await espera(300);
  const campo = document.querySelector('#vista input.texto');
  campo.focus();
  campo.setSelectionRange(campo.value.length, campo.value.length);
  return document.activeElement === campo;
"""


def una_vuelta(escritorio, programa, recursos, texto, teclas):
    carpeta = tempfile.mkdtemp(prefix="orvesta-bench-datos-")
    if texto:
        with open(os.path.join(carpeta, "datos.json"), "w", encoding="utf-8") as f:
            f.write(texto)
    with Orvesta(escritorio, pagina=recursos, datos=carpeta, programa=programa) as o:
        o.espera_carga(plazo=60)
        carga, propia, pagina, trabajo = o.evalua("""
          await hasta(() => performance.getEntriesByName('orvesta-dibujada').length);
          const dibujada = performance.getEntriesByName('orvesta-dibujada')[0].startTime;
          const desde = (m) => dibujada - performance.getEntriesByName(m)[0].startTime;
          const marca = (m) => performance.getEntriesByName(m)[0].startTime;
          return [dibujada, desde('orvesta-carga'), desde('orvesta-recibida'),
                  marca('orvesta-pintada') - marca('orvesta-recibida')];""")
        ventana = espera(escritorio.ventanas_visibles, que="la ventana")[0]
        escritorio.x("xdotool", "windowfocus", "--sync", ventana)
        r = o.evalua(MIDE_TECLAS)
        if r is not True:
            raise RuntimeError("el campo de la tarea no tiene el foco: %r" % (r,))
        escritorio.x("xdotool", "type", "--delay", "120", "x" * teclas, comprueba=True)
        medidas = o.evalua("await hasta(() => teclas.length >= %d); return teclas" % teclas)
        if not isinstance(medidas, list):
            raise RuntimeError("no llegaron las teclas: %r" % (medidas,))
        # Keys far enough apart that a store starts between them: typing must not wait for it.
        o.evalua("teclas.length = 0; return true")
        escritorio.x("xdotool", "type", "--delay", "1000", "y" * 8, comprueba=True)
        con_guardado = o.evalua("await hasta(() => teclas.length >= 8); return teclas")
        guardado = o.evalua("await hasta(() => !O.guardando(), 20000); return O.datos.rev")
        if guardado < 4:
            raise RuntimeError("lo tecleado no se guardó")
    return carga, propia, pagina, trabajo, statistics.median(medidas), max(medidas), max(con_guardado)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--rondas", type=int, default=3)
    a.add_argument("--teclas", type=int, default=30)
    a.add_argument("--tareas", type=int, default=5000)
    a.add_argument("--programa", default=os.path.join(AQUI, "..", "build", "orvesta"))
    args = a.parse_args()
    programa = os.path.abspath(args.programa)

    recursos = pagina_del_organizador(os.path.join(tempfile.mkdtemp(prefix="orvesta-bench-"), "recursos"))
    grande = documento(args.tareas)
    vacio = documento(1)  # one task, so that there is a field to type in
    res = {"vacío": [], "grande": []}
    with Escritorio() as escritorio:
        for ronda in range(args.rondas):
            # Turn about, so that neither document always pays for a cold start.
            orden = [("vacío", vacio), ("grande", grande)]
            for nombre, texto in (orden if ronda % 2 == 0 else orden[::-1]):
                res[nombre].append(una_vuelta(escritorio, programa, recursos, texto, args.teclas))
    print("documento grande: %d tareas, %.2f MB" % (args.tareas, len(grande.encode()) / 1e6))
    for i, nombre in enumerate(["carga hasta Hoy dibujado (desde la navegación)",
                                "carga hasta Hoy dibujado (desde la orden carga)",
                                "carga hasta Hoy dibujado (desde su respuesta)",
                                "lectura de los datos y Hoy en el DOM", "tecla hasta el cuadro siguiente (mediana)",
                                "tecla hasta el cuadro siguiente (peor)",
                                "tecla con guardados entre teclas (peor)"]):
        v = statistics.median(r[i] for r in res["vacío"])
        g = statistics.median(r[i] for r in res["grande"])
        print("%-46s vacío %8.1f ms   grande %8.1f ms   razón %5.2f" % (nombre, v, g, g / v if v else float("nan")))


if __name__ == "__main__":
    main()
