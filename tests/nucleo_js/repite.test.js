'use strict';
// Repeating events and tasks: which days they happen on, and what the summary, the reminders
// and the tray's toggle make of them.
const test = require('node:test');
const assert = require('node:assert/strict');
const N = require('../../resources/nucleo.js');
const { faltas } = require('./esquema.js');

const { instante, sumaDias, dia, hora } = N.fechas;
const { ocurre, ocurrencias } = N.repite;
const HORA = 3600000;
const resumen = (d, ahora) => JSON.parse(N.resumen(JSON.stringify(d), ahora, '[]'));
const evento = (fecha, repite, mas = {}) =>
  ({ id: 'r', t: 'Clase', fecha, ini: '09:00', fin: '10:00', tipo: 'estrella', lugar: '', repite, ...mas });

test('los días de cada regla', async (t) => {
  const casos = [
    // name, item, window, days expected
    ['cada día', evento('2024-05-01', { cada: 'dia' }), '2024-04-28', '2024-05-04',
     ['2024-05-01', '2024-05-02', '2024-05-03', '2024-05-04']],
    ['de lunes a viernes, pasando un fin de semana', evento('2024-05-03', { cada: 'laborables' }),
     '2024-05-01', '2024-05-08', ['2024-05-03', '2024-05-06', '2024-05-07', '2024-05-08']],
    ['cada semana, lunes, miércoles y viernes', evento('2024-05-06', { cada: 'semana', dias: [1, 3, 5] }),
     '2024-05-01', '2024-05-19', ['2024-05-06', '2024-05-08', '2024-05-10', '2024-05-13', '2024-05-15', '2024-05-17']],
    ['cada semana sin días: el día de la semana de su fecha', evento('2024-05-07', { cada: 'semana' }),
     '2024-05-01', '2024-05-31', ['2024-05-07', '2024-05-14', '2024-05-21', '2024-05-28']],
    ['cada mes el 31: los meses más cortos se saltan', evento('2024-01-31', { cada: 'mes' }),
     '2024-01-01', '2024-12-31',
     ['2024-01-31', '2024-03-31', '2024-05-31', '2024-07-31', '2024-08-31', '2024-10-31', '2024-12-31']],
    ['cada año el 29 de febrero: solo los bisiestos', evento('2024-02-29', { cada: 'año' }),
     '2024-01-01', '2032-12-31', ['2024-02-29', '2028-02-29', '2032-02-29']],
    ['con final: hasta ese día incluido', evento('2024-05-01', { cada: 'dia', hasta: '2024-05-03' }),
     '2024-04-01', '2024-05-31', ['2024-05-01', '2024-05-02', '2024-05-03']],
    ['una regla desconocida se lee como una sola vez', evento('2024-05-02', { cada: 'quincena' }),
     '2024-05-01', '2024-05-31', ['2024-05-02']],
    ['sin regla, una sola vez', evento('2024-05-02', undefined), '2024-05-01', '2024-05-31', ['2024-05-02']],
  ];
  for (const [nombre, item, desde, hasta, dias] of casos) {
    await t.test(nombre, () => {
      assert.deepEqual(ocurrencias(item, desde, hasta), dias);
      for (let f = desde; f <= hasta; f = sumaDias(f, 1)) assert.equal(ocurre(item, f), dias.includes(f), f);
    });
  }
});

// The clocks of Europe/Madrid go forward on 31 March 2024 and back on 27 October 2024.
const MADRID = process.env.TZ === 'Europe/Madrid';
test('las 09:00 siguen siendo las 09:00 cuando cambia la hora', { skip: !MADRID && 'la tabla es de Europe/Madrid' }, () => {
  const doc = { rev: 1, eventos: [evento('2024-03-29', { cada: 'dia' }, { aviso: 0 })] };
  const tabla = [
    // day, hours from the day before's 09:00
    ['2024-03-30', 24], ['2024-03-31', 23], ['2024-04-01', 24],
    ['2024-10-26', 24], ['2024-10-27', 25], ['2024-10-28', 24],
  ];
  for (const [f, horas] of tabla) {
    const r = resumen(doc, instante(f, '08:00'));
    assert.equal(r.eventos.length, 1, f);
    assert.equal(hora(r.eventos[0].ms), '09:00', f);
    assert.equal(dia(r.eventos[0].ms), f);
    assert.equal(r.siguiente.ms - instante(sumaDias(f, -1), '09:00'), horas * HORA, f);
    assert.equal(r.eventos[0].cuando, 'en 1 h');
  }
  // A day a hour short: from 08:30 on the Saturday, 24 hours reach past Sunday's 09:00, and each
  // occurrence has a reminder of its own.
  const r = resumen(doc, instante('2024-03-30', '08:30'));
  assert.deepEqual(r.avisos.map((a) => [a.id, a.ms]), [
    ['evento-r-2024-03-30', instante('2024-03-30', '09:00')],
    ['evento-r-2024-03-31', instante('2024-03-31', '09:00')],
  ]);
  assert.deepEqual(faltas(r, 'Resumen'), []);
  // The day the hour comes back, Sunday's 09:00 is 25 hours after Saturday's: out of reach at
  // 09:30 on the Saturday, within it an hour later.
  assert.deepEqual(resumen(doc, instante('2024-10-26', '09:30')).avisos, []);
  const o = resumen(doc, instante('2024-10-26', '10:30'));
  assert.deepEqual(o.avisos.map((a) => [a.id, a.ms - instante('2024-10-26', '09:00')]),
                   [['evento-r-2024-10-27', 25 * HORA]]);
});

test('un evento que se repite en el día, la cuenta atrás y el final', () => {
  const doc = { rev: 1, eventos: [evento('2024-05-06', { cada: 'semana', dias: [1, 3], hasta: '2024-05-15' }, { aviso: 10 })] };
  const miercoles = resumen(doc, instante('2024-05-08', '07:00'));
  assert.deepEqual(miercoles.eventos.map((e) => [e.id, e.fecha, e.ini]), [['r', '2024-05-08', '09:00']]);
  assert.equal(miercoles.siguiente.cuando, 'en 2 h');
  assert.equal(miercoles.siguiente.ms, instante('2024-05-08', '09:00'));
  assert.deepEqual(miercoles.avisos.map((a) => a.ms), [instante('2024-05-08', '08:50')]);
  assert.deepEqual(resumen(doc, instante('2024-05-09', '07:00')).eventos, [], 'a Thursday');
  assert.equal(resumen(doc, instante('2024-05-15', '07:00')).eventos.length, 1, 'its last day');
  assert.deepEqual(resumen(doc, instante('2024-05-20', '07:00')).eventos, [], 'past its end');
  assert.deepEqual(resumen(doc, instante('2024-05-05', '07:00')).eventos, [], 'before its first day');
  // A reminder the evening before, for the next morning's occurrence.
  assert.deepEqual(resumen(doc, instante('2024-05-07', '20:00')).avisos.map((a) => a.id), ['evento-r-2024-05-08']);
});

test('una tarea que se repite: hecha en un día, pendiente en los demás', () => {
  const doc = { rev: 5, extra: { a: 1 }, tareas: [
    { id: 'p', t: 'Regar', fecha: '2024-05-01', hora: '20:00', repite: { cada: 'dia' }, hechas: [], nota: 'balcón' },
    { id: 'u', t: 'Una vez', fecha: '2024-05-06', hecha: false },
  ] };
  const hoy = '2024-05-06', ahora = instante(hoy, '10:00');
  const antes = resumen(doc, ahora);
  assert.deepEqual(antes.tareas.map((t) => [t.id, t.hecha, t.atrasada]), [['p', false, false], ['u', false, false]],
                   'the occurrences before today are not overdue');
  assert.deepEqual(antes.avisos.map((a) => a.id), ['tarea-p-2024-05-06']);

  const texto = N.alterna(JSON.stringify(doc), 'tarea', 'p', ahora);
  const hecho = JSON.parse(texto);
  assert.equal(hecho.rev, 6);
  assert.deepEqual(hecho.tareas[0].hechas, [hoy]);
  assert.equal(hecho.tareas[0].hecha, undefined, 'a repeating task keeps its days, not one flag');
  assert.equal(hecho.tareas[0].nota, 'balcón');
  assert.deepEqual(hecho.extra, { a: 1 });
  assert.deepEqual(hecho.tareas[1], doc.tareas[1]);

  const r = resumen(hecho, ahora);
  assert.deepEqual(r.tareas.map((t) => [t.id, t.hecha]), [['u', false], ['p', true]]);
  assert.deepEqual(r.avisos, []);
  const manana = resumen(hecho, instante(sumaDias(hoy, 1), '10:00'));
  assert.deepEqual(manana.tareas.map((t) => [t.id, t.hecha, t.atrasada]), [['u', false, true], ['p', false, false]],
                   'tomorrow the repeating task is to do again');
  assert.deepEqual(resumen(hecho, instante(sumaDias(hoy, 1), '10:00')).avisos.map((a) => a.id), ['tarea-p-2024-05-07']);

  // Again on the same day: back as it was. On another of its days, through the page: that day only.
  const otra = JSON.parse(N.alterna(texto, 'tarea', 'p', ahora + 1000));
  assert.deepEqual(otra.tareas[0].hechas, []);
  assert.equal(N.alternaEn(otra, 'tarea', 'p', ahora, '2024-05-09'), true);
  assert.deepEqual(otra.tareas[0].hechas, ['2024-05-09']);
  assert.deepEqual(resumen(otra, ahora).tareas[0], { id: 'p', t: 'Regar', hecha: false, atrasada: false, hora: '20:00' });
});

test('una tarea que no se repite hoy no sale ni se marca', () => {
  const doc = { rev: 1, tareas: [{ id: 'l', t: 'Informe', fecha: '2024-05-06', repite: { cada: 'laborables' } }] };
  const sabado = instante('2024-05-11', '10:00');
  assert.deepEqual(resumen(doc, sabado).tareas, []);
  const texto = JSON.stringify(doc);
  assert.equal(N.alterna(texto, 'tarea', 'l', sabado), texto);
  assert.equal(resumen(doc, instante('2024-05-13', '10:00')).tareas.length, 1);
});

test('paraApple: un evento que se repite va una vez, con su regla', async (t) => {
  const ahora = instante('2024-05-06', '09:00');
  const copia = (e) => JSON.parse(N.paraApple(JSON.stringify({ rev: 1, eventos: [e] }), ahora));
  const casos = [
    ['cada día', evento('2024-05-01', { cada: 'dia' }), '2024-05-01', 'FREQ=DAILY'],
    ['de lunes a viernes, desde un sábado: empieza el lunes', evento('2024-05-04', { cada: 'laborables' }),
     '2024-05-06', 'FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR'],
    ['cada semana, sus días en orden', evento('2024-05-06', { cada: 'semana', dias: [5, 1, 3] }), '2024-05-06',
     'FREQ=WEEKLY;BYDAY=MO,WE,FR'],
    ['cada semana sin días: el de su fecha', evento('2024-05-07', { cada: 'semana' }), '2024-05-07', 'FREQ=WEEKLY;BYDAY=TU'],
    ['cada mes el 31', evento('2024-01-31', { cada: 'mes' }), '2024-01-31', 'FREQ=MONTHLY;BYMONTHDAY=31'],
    ['cada año', evento('2023-06-15', { cada: 'año' }), '2023-06-15', 'FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=15'],
    ['empezado hace un año: sigue yendo, desde su primer día', evento('2023-05-08', { cada: 'semana', dias: [1] }),
     '2023-05-08', 'FREQ=WEEKLY;BYDAY=MO'],
  ];
  for (const [nombre, e, fecha, regla] of casos) {
    await t.test(nombre, () => {
      assert.deepEqual(copia(e), [{ id: 'r', t: 'Clase', fecha, ini: '09:00', fin: '10:00', lugar: '', repite: regla }]);
    });
  }
  await t.test('lo que no va', () => {
    assert.deepEqual(copia(evento('2024-01-01', { cada: 'dia', hasta: '2024-04-28' })), [], 'ended before the window');
    assert.deepEqual(copia(evento('2024-02-29', { cada: 'año' })), [], 'no 29 February in the window');
    assert.deepEqual(copia(evento('2024-05-01', { cada: 'dia' }, { copiar: false })), []);
    assert.deepEqual(copia(evento('2024-05-01', { cada: 'dia', hasta: '2024-04-01' })), [], 'an end before its start');
  });
  await t.test('un evento que no se repite no lleva regla', () => {
    assert.deepEqual(Object.keys(copia(evento('2024-05-07', undefined))[0]).sort(), ['fecha', 'fin', 'id', 'ini', 'lugar', 't']);
  });
  await t.test('el final, en UTC, es el último minuto de su último día', { skip: !MADRID && 'la hora es de Europe/Madrid' }, () => {
    assert.equal(copia(evento('2024-05-01', { cada: 'dia', hasta: '2024-05-31' }))[0].repite,
                 'FREQ=DAILY;UNTIL=20240531T215900Z');
    assert.equal(copia(evento('2024-05-01', { cada: 'dia', hasta: '2024-12-31' }))[0].repite,
                 'FREQ=DAILY;UNTIL=20241231T225900Z');
  });
});
