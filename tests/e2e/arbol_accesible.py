"""Prints, as JSON, the controls the accessibility tree shows for one application: each one's
role and name. Run with Debian's Python (pyatspi lives there) and AT_SPI_BUS_ADDRESS set to the
test's own accessibility bus: `arbol_accesible.py <application name>`."""

import json
import sys

import pyatspi

# What a user acts on; their names are what a screen reader says.
CONTROLES = {"push button", "toggle button", "check box", "radio button", "entry", "password text",
             "combo box", "slider", "spin button", "link", "menu item", "list item", "option"}


def controles(nodo, salida, hondo=0):
    if nodo is None or hondo > 60:
        return
    try:
        rol = nodo.getRoleName()
        estado = nodo.getState()
        nombre = nodo.name or ""
    except Exception:  # a node gone while it was walked
        return
    # Only what is on the screen: a hidden file input is nobody's to name.
    if rol in CONTROLES and estado.contains(pyatspi.STATE_SHOWING) and (
            estado.contains(pyatspi.STATE_FOCUSABLE) or rol == "option"):
        salida.append({"rol": rol, "nombre": nombre.strip()})
    for i in range(nodo.childCount):
        try:
            hijo = nodo.getChildAtIndex(i)
        except Exception:
            continue
        controles(hijo, salida, hondo + 1)


def main():
    nombre = sys.argv[1]
    escritorio = pyatspi.Registry.getDesktop(0)
    apps = [escritorio.getChildAtIndex(i) for i in range(escritorio.childCount)]
    app = next((a for a in apps if a is not None and a.name == nombre), None)
    if app is None:
        print(json.dumps({"apps": [a.name for a in apps if a is not None]}))
        return
    salida = []
    controles(app, salida)
    print(json.dumps({"controles": salida}, ensure_ascii=False))


main()
