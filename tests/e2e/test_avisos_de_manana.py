"""A reminder more than a day after the program's last refresh still comes at its minute: the
program left idle looks again at the day's reminders every local hour. Started on Monday at
09:00, Tuesday's 09:45 is outside the logic core's next 24 hours; the program is then left alone
until Tuesday 09:43:30 (its clock jumps there, as over a night nobody told it of)."""

import json
import time
import unittest

from avisos import ConAvisos, instante

TAREA = {"id": "t1", "t": "Llamar al banco", "fecha": "2024-05-07", "hora": "09:45",
         "hecha": False}


class AvisosDeManana(ConAvisos):
    def test_el_aviso_del_dia_siguiente_llega_a_su_minuto(self):
        o = self.arranca_a_las("2024-05-06 09:00:00",
                               json.dumps({"rev": 1, "tareas": [TAREA]}))
        time.sleep(2)
        # Nothing within 24 hours: the server was not even asked.
        self.assertEqual(self.llamadas(), [])

        self.pon_hora("2024-05-07 09:43:30")
        salto = time.monotonic()
        o.espera(self.notificadas, plazo=180, que="el aviso de las 09:45")
        # At its minute, not before: the program's clock reads 09:43:30 plus the time gone.
        llegada = instante("2024-05-07 09:43:30") + (time.monotonic() - salto)
        self.assertGreaterEqual(llegada, instante("2024-05-07 09:45:00") - 1)
        self.assertEqual(self.notificadas(), ["Llamar al banco"])


if __name__ == "__main__":
    unittest.main()
