"""The program with a folder handler that notes what it was asked to open, and the steps of a
user answering a dialog: post a command whose reply waits, find the dialog, type into it."""

import json
import os
import shutil
import stat
import tempfile
import time

from escritorio import ConEscritorio, espera


class ConPaneles(ConEscritorio):
    PREFIJO = "orvesta-paneles-"

    def setUp(self):
        super().setUp()
        self.lugar = tempfile.mkdtemp(prefix=self.PREFIJO)
        self.addCleanup(shutil.rmtree, self.lugar, True)
        # The desktop's handler for folders: a script that notes which folder it was given.
        aplicaciones = os.path.join(self.lugar, "xdg", "applications")
        os.makedirs(aplicaciones)
        self.abiertas = os.path.join(self.lugar, "abiertas.txt")
        anota = os.path.join(self.lugar, "anota.sh")
        with open(anota, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.abiertas}"\n')
        os.chmod(anota, stat.S_IRWXU)
        with open(os.path.join(aplicaciones, "anota-carpetas.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Anota\n"
                    f"Exec={anota} %f\nMimeType=inode/directory;\nNoDisplay=true\n")
        config = os.path.join(self.lugar, "config")
        os.makedirs(config)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ninode/directory=anota-carpetas.desktop\n")
        self.orvesta = o = self.arranca(entorno={
            "XDG_DATA_HOME": os.path.join(self.lugar, "xdg"), "XDG_CONFIG_HOME": config})
        o.espera_carga()
        self.ventana = espera(self.escritorio.ventanas_visibles, que="la ventana")[0]
        self.encargos = 0

    def encarga(self, orden):
        """Posts a command whose reply waits for a dialog; returns the id of its reply."""
        self.encargos += 1
        n = self.encargos
        self.orvesta.evalua(f"return encarga({n}, {json.dumps(orden, ensure_ascii=False)})")
        return n

    def respuesta(self, n):
        r = self.orvesta.espera(lambda: self.orvesta.de_tipo("respuesta", id=n),
                                que=f"la respuesta {n}")
        return r[0].get("valor", r[0])

    def carpetas_abiertas(self):
        try:
            with open(self.abiertas, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def dialogo(self):
        todas = lambda: sorted(set(self.escritorio.ventanas_visibles(".")) - {self.ventana})
        return espera(todas, que="el selector de archivos")[0]

    def teclea(self, dialogo, *acciones):
        self.escritorio.x("xdotool", "windowfocus", "--sync", dialogo)
        for a in acciones:
            if a == ("key", "Return"):
                # The chooser completes a path as it is typed: a Return that comes while its
                # list of completions is open only closes the list.
                self.escritorio.espera_quieta()
            self.escritorio.x("xdotool", *a, comprueba=True)
            time.sleep(0.3)
