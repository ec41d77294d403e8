"""The organizer's forms with real keys and clicks: what an add leaves behind."""

import json
import unittest

from organizador import UnOrganizador

# Each form that adds what its field holds: the view, the field's draft key, and a script that
# counts what has been added.
FORMULARIOS = [
    ("tareas", "tareas-nueva", "O.datos.tareas.length"),
    ("hoy", "hoy-tarea", "O.datos.tareas.length"),
    ("hoy", "hoy-habito", "O.datos.habitos.length"),
    ("agenda", "agenda-t", "O.datos.eventos.length"),
    ("captura", "captura-t", "O.datos.capturas.length"),
    ("tiempo", "tiempo-t", "O.datos.cronos.length"),
    ("proyectos", "proyecto-nuevo", "O.datos.proyectos.length"),
    ("proyectos", "entrega-p1", "O.datos.proyectos[0].entregas.length"),
    ("proyectos", "cobro-t", "O.datos.dinero.cobros.length"),
]

UN_PROYECTO = """
    O.sustituye(Object.assign(O.vacio(), { proyectos: [{ id: 'p1', nombre: 'Casa', cliente: '',
      ruta: '', entregas: [], presupuesto: { lineas: [] } }] }));
    await hasta(() => !O.guardando());"""


class Anadir(UnOrganizador):
    def prepara(self, vista, campo):
        self.o.evalua(UN_PROYECTO)
        r = self.o.evalua("""
            O.ir(%s);
            const campo = document.querySelector('[data-campo="%s"]');
            campo.focus();
            return document.activeElement === campo;""" % (json.dumps(vista), campo))
        self.assertTrue(r, campo)

    def estado(self, campo, cuenta):
        return self.o.evalua("""
            await espera(100);
            const campo = document.querySelector('[data-campo="%s"]');
            return { cuantos: %s, valor: campo.value, foco: document.activeElement === campo };"""
                             % (campo, cuenta))

    def test_intro_dos_veces_anade_una_vez_y_deja_el_campo_vacio_con_el_foco(self):
        for vista, campo, cuenta in FORMULARIOS:
            with self.subTest(campo=campo):
                self.limpia()
                self.prepara(vista, campo)
                antes = self.o.evalua("return " + cuenta)
                self.escribe("Uno")
                self.teclas("Return")
                self.teclas("Return")
                self.assertEqual(self.estado(campo, cuenta),
                                 {"cuantos": antes + 1, "valor": "", "foco": True})

    def test_el_boton_anade_y_devuelve_el_foco_al_campo(self):
        for vista, campo, cuenta in FORMULARIOS:
            with self.subTest(campo=campo):
                self.limpia()
                self.prepara(vista, campo)
                antes = self.o.evalua("return " + cuenta)
                self.escribe("Uno")
                self.pulsa('[data-campo="%s"]' % campo)
                boton = self.o.evalua("""
                    const b = document.querySelector('[data-campo="%s"]').form
                      .querySelector('button:not([type=button])');
                    b.id = 'el-boton';
                    return b.textContent;""" % campo)
                self.assertTrue(boton)
                self.pulsa("#el-boton")
                self.assertEqual(self.estado(campo, cuenta),
                                 {"cuantos": antes + 1, "valor": "", "foco": True})

    def test_el_lugar_del_evento_tambien_se_vacia(self):
        self.prepara("agenda", "agenda-t")
        self.o.evalua("""
            const lugar = document.querySelector('[data-campo="agenda-lugar"]');
            lugar.value = 'Plató 2';
            lugar.dispatchEvent(new Event('input'));""")
        self.escribe("Rodaje")
        self.teclas("Return")
        r = self.o.evalua("""
            await espera(100);
            return [O.datos.eventos.map((e) => [e.t, e.lugar]),
                    document.querySelector('[data-campo="agenda-lugar"]').value];""")
        self.assertEqual(r, [[["Rodaje", "Plató 2"]], ""])

    def test_intro_en_un_campo_vacio_no_anade_nada(self):
        for vista, campo, cuenta in FORMULARIOS:
            with self.subTest(campo=campo):
                self.limpia()
                self.prepara(vista, campo)
                antes = self.o.evalua("return " + cuenta)
                self.escribe("   ")
                self.teclas("Return")
                self.assertEqual(self.estado(campo, cuenta)["cuantos"], antes)


if __name__ == "__main__":
    unittest.main()


# Each question before something is deleted or replaced: the view, the data it starts from, the
# button that asks, and what must still be there after the question is answered with Enter.
PREGUNTAS = [
    ("ajustes", "Empezar de cero…", "O.datos.tareas.length"),
    ("proyectos", "Borrar", "O.datos.proyectos.length"),
    ("chat", "Nueva conversación", "O.datos.chat.mensajes.length"),
]

ALGO_DE_TODO = """
    O.sustituye(Object.assign(O.vacio(), {
      tareas: [{ id: 't1', t: 'Comprar pan', fecha: '', hora: '', hecha: false }],
      proyectos: [{ id: 'p1', nombre: 'Casa', cliente: '', ruta: '', entregas: [], presupuesto: { lineas: [] } }],
      chat: { ia: '', modelo: '', mensajes: [{ rol: 'usuario', texto: 'Hola', ms: 1 }] } }));
    await hasta(() => !O.guardando());"""


class Preguntas(UnOrganizador):
    def test_intro_responde_lo_seguro(self):
        for vista, boton, cuenta in PREGUNTAS:
            with self.subTest(boton=boton):
                self.limpia()
                self.o.evalua(ALGO_DE_TODO)
                self.o.evalua("""
                    O.ir(%r);
                    await espera(100);
                    const b = [...document.querySelectorAll('#vista button')].find((b) => b.textContent === %r);
                    b.id = 'pregunta';""" % (vista, boton))
                self.pulsa("#pregunta")
                enfocado = self.o.evalua("""
                    await hasta(() => document.querySelector('dialog[open]'));
                    return document.activeElement.textContent;""")
                self.assertEqual(enfocado, "Cancelar")
                self.teclas("Return")
                r = self.o.evalua("""
                    await hasta(() => !document.querySelector('dialog'));
                    await espera(300);
                    return %s;""" % cuenta)
                self.assertEqual(r, 1)


class Foco(UnOrganizador):
    def marco(self):
        return self.o.evalua("""
            await espera(100);
            const a = document.activeElement, s = getComputedStyle(a);
            return [a.tagName, s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0];""")

    def test_el_titulo_de_una_vista_no_lleva_marco_y_el_campo_donde_se_escribe_si(self):
        # Hoy, Proyectos and Ajustes give the focus to their title; Tareas to its field.
        for tecla, esperado in (("alt+1", ["H1", False]), ("alt+4", ["H1", False]),
                                ("alt+8", ["H1", False]), ("alt+3", ["INPUT", True])):
            with self.subTest(tecla=tecla):
                self.teclas(tecla)
                self.assertEqual(self.marco(), esperado)

    def test_el_tabulador_lleva_el_marco_a_lo_siguiente(self):
        self.teclas("alt+1")
        self.assertEqual(self.marco(), ["H1", False])
        self.teclas("Tab")
        self.assertEqual(self.marco(), ["BUTTON", True])

    def test_lo_que_tiene_el_foco_lo_conserva_al_dibujar_otra_vez(self):
        # A view drawn again (new data, the clock, an answer of the host) is all new elements.
        for vista, selector in (("hoy", "h1"), ("hoy", "#vista .tarjeta button.mini"),
                                ("tareas", '[data-campo="tareas-nueva"]')):
            with self.subTest(selector=selector):
                r = self.o.evalua("""
                    O.ir(%r, false);
                    const el = document.querySelector(%r);
                    el.focus();
                    O.dibuja();
                    const ahora = document.activeElement;
                    return [ahora !== el, ahora.tagName, ahora.textContent === el.textContent];"""
                                  % (vista, selector))
                self.assertEqual(r[0], True)
                self.assertEqual(r[2], True)
