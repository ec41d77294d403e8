"""An API key stays a secret in the real program: typed into its dialog, or read from the keyring
for a request, it reaches no log line, no reply, no file of the data folder, and no environment
or argument of the program or any of its children."""

import json
import os
import secrets
import shutil
import subprocess
import tempfile
import unittest

from escritorio import ConEscritorio, espera

PLAZO_RED = 120  # a request that cannot reach its provider ends within its own time-out


class Secretos(ConEscritorio):
    def setUp(self):
        super().setUp()
        self.casa = tempfile.mkdtemp(prefix="orvesta-secretos-")
        self.addCleanup(shutil.rmtree, self.casa, True)
        for d in ("datos", "run", "config"):
            os.makedirs(os.path.join(self.casa, d))
        os.chmod(os.path.join(self.casa, "run"), 0o700)
        self.lugar = {"HOME": self.casa, "XDG_DATA_HOME": os.path.join(self.casa, "datos"),
                      "XDG_RUNTIME_DIR": os.path.join(self.casa, "run"),
                      "XDG_CONFIG_HOME": os.path.join(self.casa, "config")}
        entorno = self.escritorio.entorno()
        entorno.update(self.lugar)
        self.entorno_anillo = entorno
        # The keyring of the test's own, unlocked with a password on its input.
        anillo = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=entorno)
        anillo.stdin.write("contraseña de prueba".encode())
        anillo.stdin.close()
        self.addCleanup(anillo.wait)
        self.addCleanup(anillo.terminate)
        self.claves = []

    def nueva_clave(self, prefijo):
        clave = prefijo + secrets.token_hex(16)
        self.claves.append(clave)
        return clave

    def guarda_en_el_llavero(self, servicio, cuenta, clave):
        def guardada():
            r = subprocess.run(["secret-tool", "store", "--label=prueba", "service", servicio,
                                "account", cuenta], input=clave, text=True,
                               env=self.entorno_anillo, capture_output=True)
            return r.returncode == 0
        espera(guardada, que="el llavero")

    def arranca_con_llavero(self):
        o = self.arranca(entorno=dict(self.lugar, G_MESSAGES_DEBUG="all"))
        o.espera_carga()
        return o

    def sin_rastro(self, o):
        """No key in anything the program said, wrote, or was started with."""
        textos = {"la salida del programa": "\n".join(l for _, l in o.lineas),
                  "lo que vio la página": json.dumps(o.informes, ensure_ascii=False)}
        for carpeta in (o.datos, self.casa):
            for raiz, _, archivos in os.walk(carpeta):
                for a in archivos:
                    ruta = os.path.join(raiz, a)
                    try:
                        with open(ruta, "rb") as f:
                            textos[ruta] = f.read().decode("utf-8", "replace")
                    except OSError:
                        pass
        procesos = o.descendientes()
        self.assertGreater(len(procesos), 1)  # the web process at least
        for pid in procesos:
            for que in ("cmdline", "environ"):
                try:
                    with open(f"/proc/{pid}/{que}", "rb") as f:
                        textos[f"/proc/{pid}/{que}"] = f.read().decode("utf-8", "replace")
                except OSError:
                    pass
        for clave in self.claves:
            for donde, texto in textos.items():
                self.assertNotIn(clave, texto, donde)
                self.assertNotIn(clave[-12:], texto, donde)

    def test_una_clave_del_llavero_no_sale_de_su_peticion(self):
        clave = self.nueva_clave("sk-")
        self.guarda_en_el_llavero("com.kavrel.tovel.ia", "openai", clave)
        o = self.arranca_con_llavero()
        self.assertIn("openai", o.evalua("return await tovel({que: 'estado'})")["ias"])
        cuerpo = json.dumps({"model": "x", "input": "hola"})
        pregunta = o.evalua(f"return await tovel({{que: 'ia', ia: 'openai', cuerpo: {json.dumps(cuerpo)}}})",
                            plazo=PLAZO_RED)
        self.assertTrue(pregunta.get("error") or pregunta.get("estado"), pregunta)
        modelos = o.evalua("return await tovel({que: 'iaModelos', ia: 'openai'})", plazo=PLAZO_RED)
        self.assertIn("error", modelos)
        self.sin_rastro(o)

    def test_una_clave_tecleada_no_deja_rastro(self):
        o = self.arranca_con_llavero()
        ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        o.evalua("return encarga(1, {que: 'iaConecta', ia: 'claude', si: true})")
        dialogo = espera(lambda: sorted(set(self.escritorio.ventanas_visibles(".")) - {ventana}),
                         que="el diálogo de la clave")[0]
        clave = self.nueva_clave("sk-ant-")
        self.escritorio.x("xdotool", "windowfocus", "--sync", dialogo)
        self.escritorio.x("xdotool", "type", "--delay", "5", clave, comprueba=True)
        self.escritorio.x("xdotool", "key", "Return", comprueba=True)
        r = o.espera(lambda: o.de_tipo("respuesta", id=1), plazo=PLAZO_RED, que="la respuesta")
        # The key could not be tried with its provider: it is not kept, and nothing shows it.
        self.assertIn("error", r[0]["valor"])
        self.assertNotIn("claude", o.evalua("return await tovel({que: 'estado'})")["ias"])
        self.sin_rastro(o)


if __name__ == "__main__":
    unittest.main()
