'use strict';
// Writes the table of documents as JSON lines for the host's own decoder test:
// [name, data text, now in ms, calendar mirror text].
const fs = require('node:fs');
const { N, CASOS, AHORA, HOY } = require('./documentos.js');

const lineas = CASOS.map(([nombre, doc, ahora, apple]) =>
  JSON.stringify([nombre, JSON.stringify(doc), ahora, JSON.stringify(apple)]));
const tareas = [];
for (let i = 0; i < 5000; i++) {
  tareas.push({ id: 'k' + i, t: 'Tarea ' + i, fecha: N.fechas.sumaDias(HOY, (i % 30) - 10), hecha: i % 3 === 0 });
}
lineas.push(JSON.stringify(['5 000 tareas', JSON.stringify({ rev: 1, tareas }), AHORA, '[]']));
fs.writeFileSync(process.argv[2], lineas.join('\n') + '\n');
