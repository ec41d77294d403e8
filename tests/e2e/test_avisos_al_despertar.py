"""After a resume from suspend the program looks again at the day's reminders at once, as logind
tells it (PrepareForSleep(false) on the system bus), and a reminder that came within the logic
core's next 24 hours meanwhile is delivered at its minute."""

import json
import time
import unittest

from avisos import ConAvisos, instante

TAREA = {"id": "t1", "t": "Llamar al banco", "fecha": "2024-05-07", "hora": "09:45",
         "hecha": False}


class AvisosAlDespertar(ConAvisos):
    def test_al_despertar_se_programan_los_avisos(self):
        o = self.arranca_a_las("2024-05-06 09:44:00",
                               json.dumps({"rev": 1, "tareas": [TAREA]}))
        time.sleep(2)
        self.assertEqual(self.llamadas(), [])

        # Still the same hour: only the resume makes it look again, and tomorrow's 09:45 is
        # within a day now.
        self.pon_hora("2024-05-06 09:45:30")
        self.despierta()
        o.espera(self.preguntas, plazo=15, que="la pregunta al servidor tras despertar")
        self.assertEqual(self.notificadas(), [])

        # A night later, woken a little before the minute.
        self.olvida_llamadas()
        self.pon_hora("2024-05-07 09:44:40")
        salto = time.monotonic()
        self.despierta()
        o.espera(self.notificadas, plazo=60, que="el aviso de las 09:45")
        llegada = instante("2024-05-07 09:44:40") + (time.monotonic() - salto)
        self.assertGreaterEqual(llegada, instante("2024-05-07 09:45:00") - 1)
        self.assertEqual(self.notificadas(), ["Llamar al banco"])


if __name__ == "__main__":
    unittest.main()
