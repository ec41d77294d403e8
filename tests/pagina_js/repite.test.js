'use strict';
// What the page makes of "Se repite": the rule a form's state gives, how a task changes when it
// starts or stops repeating, the phrase a row is named with, and the occurrences the views draw.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Anfitrion, pagina, hasta } = require('./entorno.js');

const plano = (x) => JSON.parse(JSON.stringify(x));

test('la regla que dice el formulario', () => {
  const { O } = pagina(null, ['repite.js']);
  const casos = [
    ['nunca', { cada: '', dias: [], hasta: '' }, '2024-05-08', null],
    ['cada día', { cada: 'dia', dias: [3], hasta: '' }, '2024-05-08', { cada: 'dia' }],
    ['cada semana, los días marcados en orden', { cada: 'semana', dias: [5, 1, 3, 5], hasta: '' }, '2024-05-08',
     { cada: 'semana', dias: [1, 3, 5] }],
    ['cada semana sin días: el de su fecha (un miércoles)', { cada: 'semana', dias: [], hasta: '' }, '2024-05-08',
     { cada: 'semana', dias: [3] }],
    ['con final', { cada: 'mes', dias: [], hasta: '2024-12-31' }, '2024-05-08', { cada: 'mes', hasta: '2024-12-31' }],
    ['un final antes del primer día no es final', { cada: 'año', dias: [], hasta: '2024-01-01' }, '2024-05-08', { cada: 'año' }],
    ['una regla desconocida es ninguna', { cada: 'quincena', dias: [], hasta: '' }, '2024-05-08', null],
  ];
  for (const [nombre, estado, fecha, regla] of casos) {
    assert.deepEqual(plano(O.reglaDe(estado, fecha)), regla, nombre);
  }
  // The state of an item's form, and back.
  const e = { fecha: '2024-05-06', repite: { cada: 'semana', dias: [1, 4], hasta: '2024-06-30' } };
  assert.deepEqual(plano(O.estadoRepite(e)), { cada: 'semana', dias: [1, 4], hasta: '2024-06-30' });
  assert.deepEqual(plano(O.reglaDe(O.estadoRepite(e), e.fecha)), e.repite);
  assert.deepEqual(plano(O.estadoRepite({ fecha: '2024-05-06' })), { cada: '', dias: [], hasta: '' });
});

test('cómo se nombra una regla', () => {
  const { O } = pagina(null, ['repite.js']);
  const casos = [
    [{ cada: 'dia' }, 'Se repite cada día'],
    [{ cada: 'laborables' }, 'Se repite de lunes a viernes'],
    [{ cada: 'semana', dias: [1, 3, 5] }, 'Se repite cada semana (lunes, miércoles, viernes)'],
    [{ cada: 'semana' }, 'Se repite cada semana'],
    [{ cada: 'mes', hasta: '2026-12-31' }, 'Se repite cada mes hasta el 31/12/2026'],
    [{ cada: 'año' }, 'Se repite cada año'],
    [undefined, ''],
  ];
  for (const [repite, texto] of casos) assert.equal(O.describeRegla({ fecha: '2024-05-06', repite }), texto);
});

test('una tarea que empieza a repetirse, y que deja de hacerlo', () => {
  const { O } = pagina(null, ['repite.js']);
  const t = { id: 't', t: 'Regar', fecha: '2024-05-06', hecha: true, hechaEn: 5, foto: 'f1' };
  O.ponRegla(t, { cada: 'dia' }, true);
  assert.deepEqual(plano(t), { id: 't', t: 'Regar', fecha: '2024-05-06', hecha: false, foto: 'f1',
                               repite: { cada: 'dia' }, hechas: [] });
  t.hechas.push('2024-05-06');
  O.ponRegla(t, { cada: 'laborables' }, true);
  assert.deepEqual(plano(t.hechas), ['2024-05-06'], 'a new rule keeps the days done');
  O.ponRegla(t, null, true);
  assert.deepEqual(plano(t), { id: 't', t: 'Regar', fecha: '2024-05-06', hecha: false, foto: 'f1' });
  const e = { id: 'e', fecha: '2024-05-06' };
  O.ponRegla(e, { cada: 'mes' });
  assert.deepEqual(plano(e), { id: 'e', fecha: '2024-05-06', repite: { cada: 'mes' } });
});

test('las apariciones que dibujan las vistas', () => {
  const { O } = pagina(null, ['repite.js']);
  const items = [
    { id: 's', fecha: '2024-05-06', repite: { cada: 'semana', dias: [1] } },
    { id: 'u', fecha: '2024-05-14' },
    { id: 'f', fecha: '2024-05-30' },
    null,
  ];
  assert.deepEqual(plano(O.ocurrenciasDe(items, '2024-05-06', '2024-05-20').map((o) => [o.item.id, o.fecha])),
                   [['s', '2024-05-06'], ['s', '2024-05-13'], ['u', '2024-05-14'], ['s', '2024-05-20']]);
  assert.equal(O.siguienteDia(items[0], '2024-05-07'), '2024-05-13');
  assert.equal(O.siguienteDia({ fecha: '2024-05-06', repite: { cada: 'dia', hasta: '2024-05-07' } }, '2024-05-08'), '');
});

test('una tarea nueva que se repite, y marcarla un día', async () => {
  const a = new Anfitrion(JSON.stringify({ rev: 1, tareas: [] }));
  const { O } = pagina(a, ['repite.js', 'tareas']);
  await O.carga();
  const hoy = O.F.dia(Date.now());
  assert.equal(O.nuevaTarea('Regar', '', '20:00', { cada: 'dia', dias: [], hasta: '' }), true);
  const t = O.datos.tareas[0];
  assert.deepEqual(plano({ ...t, id: 0, creada: 0 }),
                   { id: 0, t: 'Regar', fecha: hoy, hora: '20:00', hecha: false, creada: 0, repite: { cada: 'dia' }, hechas: [] });
  O.marcaTarea(t.id);
  O.marcaTarea(t.id, O.F.sumaDias(hoy, 2));
  assert.deepEqual(plano(O.datos.tareas[0].hechas), [hoy, O.F.sumaDias(hoy, 2)]);
  await hasta(() => !O.guardando());
  assert.deepEqual(JSON.parse(a.archivo).tareas[0].hechas, [hoy, O.F.sumaDias(hoy, 2)]);
  assert.equal(O.resumen().tareas[0].hecha, true);
  // One that does not repeat is as it always was.
  O.nuevaTarea('Una vez', '', '');
  assert.deepEqual(Object.keys(O.datos.tareas[0]).sort(), ['creada', 'fecha', 'hecha', 'hora', 'id', 't']);
});
