"""The chat view in the real program: what happens to a message that cannot go."""

import unittest

from organizador import UnOrganizador


class Mensaje(UnOrganizador):
    def escribe_en_el_chat(self, ia, modelo, texto):
        r = self.o.evalua("""
            O.cambia((d) => { d.chat.ia = %r; d.chat.modelo = %r; });
            await hasta(() => !O.guardando());
            O.ir('chat');
            const campo = document.querySelector('[data-campo="chat-t"]');
            campo.focus();
            return document.activeElement === campo;""" % (ia, modelo))
        self.assertTrue(r)
        self.escribe(texto)
        self.teclas("ctrl+Return")

    def setUp(self):
        super().setUp()
        self.o.evalua("""window.pensando = () => [...document.querySelectorAll('.mensaje')]
                           .some((m) => m.textContent === 'Pensando…');""")

    def caja(self):
        return self.o.evalua("""
            await espera(200);
            return document.querySelector('[data-campo="chat-t"]').value;""")

    def test_sin_ia_elegida_el_texto_se_queda(self):
        self.escribe_en_el_chat("", "", "Hola")
        r = self.o.evalua("""
            await hasta(() => document.getElementById('aviso').textContent);
            return [document.getElementById('aviso').textContent, O.datos.chat.mensajes.length];""")
        self.assertEqual(r, ["Elige una IA primero.", 0])
        self.assertEqual(self.caja(), "Hola")

    def test_sin_clave_el_texto_se_queda_y_el_error_se_ve(self):
        # No keyring on this bus: the host answers that it has no key for Claude. Plain ASCII:
        # xdotool maps a spare key for each other character, and a busy X server can drop one.
        self.escribe_en_el_chat("claude", "claude-modelo", "Dime lo de hoy")
        r = self.o.evalua("""
            await hasta(() => O.datos.chat.mensajes.length && !pensando());
            return O.datos.chat.mensajes.map((m) => m.rol);""")
        self.assertEqual(r, ["error"])
        self.assertEqual(self.caja(), "Dime lo de hoy")
        # Sent again, the conversation holds no copy of it either.
        self.teclas("ctrl+Return")
        r = self.o.evalua("""
            await hasta(() => O.datos.chat.mensajes.length === 2 && !pensando());
            return O.datos.chat.mensajes.map((m) => m.rol);""")
        self.assertEqual(r, ["error", "error"])
        self.assertEqual(self.caja(), "Dime lo de hoy")

    def test_sin_modelos_que_elegir_el_texto_se_queda(self):
        self.escribe_en_el_chat("claude", "", "Hola")
        r = self.o.evalua("""
            await hasta(() => document.getElementById('aviso').textContent);
            await espera(200);
            return [O.datos.chat.modelo, O.datos.chat.mensajes.length];""")
        self.assertEqual(r, ["", 0])
        self.assertEqual(self.caja(), "Hola")


class DiaCompartido(UnOrganizador):
    def test_se_elige_en_ajustes_y_el_chat_dice_que_el_dia_se_comparte(self):
        def mira():
            return self.o.evalua("""
                O.ir('ajustes'); await espera(100);
                const casilla = document.getElementById('aj-compartir-dia');
                const etiqueta = document.querySelector('label[for="aj-compartir-dia"]').textContent;
                const marcada = casilla.checked;
                O.ir('chat'); await espera(100);
                const aviso = document.getElementById('dia-compartido');
                return [etiqueta, marcada, aviso ? aviso.firstChild.textContent : null];""")
        self.assertEqual(mira(), ["Compartir mi día con la IA", False, None])
        self.o.evalua("O.ir('ajustes'); await espera(100);")
        self.pulsa("#aj-compartir-dia")
        self.assertTrue(self.o.evalua("await hasta(() => !O.guardando()); return O.datos.chat.compartirDia"))
        self.assertEqual(mira(), ["Compartir mi día con la IA", True,
                                  "☀ Compartes tu día con la IA: cada mensaje lleva la agenda de hoy y tus tareas pendientes. "])


if __name__ == "__main__":
    unittest.main()
