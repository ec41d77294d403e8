"""The main menu: its Spanish titles as exported, its actions, and editing keys reaching the page."""

import re
import subprocess
import unittest

from escritorio import ConEscritorio, Orvesta, espera


class Menu(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.orvesta = self.arranca()
        self.orvesta.espera_carga()
        self.ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]

    def gdbus(self, *args):
        r = subprocess.run(["gdbus", "call", "--session", "--dest", "com.kavrel.Orvesta", *args],
                           env=self.escritorio.entorno(), capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def test_titulos_exportados(self):
        # What a desktop with a global menu reads: the menu model over org.gtk.Menus.
        salida = self.gdbus("--object-path", "/com/kavrel/Orvesta/menus/menubar",
                            "--method", "org.gtk.Menus.Start", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9]")
        etiquetas = re.findall(r"'label': <'([^']*)'>", salida)
        self.assertEqual(etiquetas[:3], ["Orvesta", "Edición", "Ventana"])
        # Each item with its key, in order; the items of one menu come before the next menu's.
        items = {}
        for item in re.findall(r"\{([^{}]*'label'[^{}]*)\}", salida):
            etiqueta = re.search(r"'label': <'([^']*)'>", item).group(1)
            tecla = re.search(r"'accel': <'([^']*)'>", item)
            items[etiqueta] = tecla.group(1) if tecla else None
        self.assertEqual(list(items)[3:], [
            "Acerca de Orvesta", "Ocultar Orvesta", "Salir de Orvesta", "Deshacer", "Rehacer",
            "Cortar", "Copiar", "Pegar", "Seleccionar todo", "Cerrar", "Minimizar",
            "Pantalla completa"])
        self.assertEqual(items, {
            "Orvesta": None, "Edición": None, "Ventana": None,
            "Acerca de Orvesta": None, "Ocultar Orvesta": "<Primary>h",
            "Salir de Orvesta": "<Primary>q", "Deshacer": "<Primary>z",
            "Rehacer": "<Primary><Shift>z", "Cortar": "<Primary>x", "Copiar": "<Primary>c",
            "Pegar": "<Primary>v", "Seleccionar todo": "<Primary>a", "Cerrar": "<Primary>w",
            "Minimizar": "<Primary>m", "Pantalla completa": "<Primary>f"})

    def test_acerca_de(self):
        self.gdbus("--object-path", "/com/kavrel/Orvesta", "--method", "org.gtk.Actions.Activate",
                   "acerca", "[]", "{}")
        espera(lambda: self.escritorio.ventanas_visibles("^Acerca de Orvesta$"),
               que="el diálogo Acerca de")

    def test_edicion_con_el_teclado(self):
        o = self.orvesta
        o.evalua("""
            const c = document.createElement('input'); c.id = 'campo'; c.value = 'hola mundo';
            document.body.append(c); c.focus(); return null;""")
        self.escritorio.x("xdotool", "windowfocus", "--sync", self.ventana)
        tecla = lambda t: self.escritorio.x("xdotool", "key", "--clearmodifiers", t,
                                            comprueba=True)
        tecla("ctrl+a")
        espera(lambda: o.evalua("const c = document.getElementById('campo');"
                                "return c.selectionEnd - c.selectionStart") == 10,
               que="todo seleccionado")
        tecla("ctrl+c")
        tecla("ctrl+x")
        espera(lambda: o.evalua("return document.getElementById('campo').value") == "",
               que="el texto cortado")
        tecla("ctrl+v")
        tecla("ctrl+v")
        espera(lambda: o.evalua("return document.getElementById('campo').value") ==
               "hola mundohola mundo", que="el texto pegado dos veces")
        tecla("ctrl+z")
        espera(lambda: o.evalua("return document.getElementById('campo').value") ==
               "hola mundo", que="deshecho el último pegado")
        tecla("ctrl+shift+z")
        espera(lambda: o.evalua("return document.getElementById('campo').value") ==
               "hola mundohola mundo", que="rehecho")


if __name__ == "__main__":
    unittest.main()
