'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { N, HOY, AHORA, APPLE, CASOS, semanaCompleta, ayer } = require('./documentos.js');
const { faltas } = require('./esquema.js');

const { instante, sumaDias } = N.fechas;
const resumen = (d, ahora = AHORA, apple = []) =>
  JSON.parse(N.resumen(JSON.stringify(d), ahora, JSON.stringify(apple)));

test('el esquema que se comprueba rechaza lo que el anfitrión rechaza', () => {
  const bueno = resumen({});
  assert.deepEqual(faltas(bueno, 'Resumen'), []);
  const malos = [
    ['sin ocultas', (r) => { delete r.ocultas; }],
    ['hábitos null', (r) => { r.habitos = null; }],
    ['racha 2.5', (r) => { r.habitos = [{ id: 'a', t: 'a', icono: '', ok: true, racha: 2.5 }]; }],
    ['un número en un Bool', (r) => { r.gym.hecho = 1; }],
    ['crono sin t', (r) => { r.crono = { id: 'c', ms: 1 }; }],
  ];
  for (const [nombre, estropea] of malos) {
    const r = structuredClone(bueno);
    estropea(r);
    assert.notDeepEqual(faltas(r, 'Resumen'), [], nombre);
  }
});

test('cada documento de la tabla da un resumen completo', async (t) => {
  for (const [nombre, doc, ahora, apple] of CASOS) {
    await t.test(nombre, () => {
      assert.deepEqual(faltas(resumen(doc, ahora, apple), 'Resumen'), []);
    });
  }
  await t.test('texto que no es JSON, y un calendario ilegible', () => {
    for (const [datos, apple] of [['', '[]'], ['no es json', 'tampoco'], ['[1,2]', '{}']]) {
      assert.deepEqual(faltas(JSON.parse(N.resumen(datos, AHORA, apple)), 'Resumen'), [], datos);
    }
  });
});

test('una semana completa: lo que muestra el día', () => {
  const r = resumen(semanaCompleta(), AHORA, APPLE);
  assert.equal(r.fecha, HOY);
  assert.equal(r.dia, 'lunes 6 de mayo');
  // Today's own events and the desktop's, in time order; the hidden one left out.
  assert.deepEqual(r.eventos.map((e) => [e.ini, e.t, e.tipo]), [
    ['00:00', 'Vacaciones de Ana', 'personal'],
    ['09:15', 'Llamada', 'apple'],
    ['10:00', 'Rodaje ' + HOY, 'rodaje'],
    ['19:00', 'Gimnasio', 'gym'],
  ]);
  assert.equal(r.eventos[1].ms, instante(HOY, '09:15'));
  assert.equal(r.eventos[1].cuando, 'en 15 min');
  assert.equal(r.eventos[0].cuando, 'ahora');
  assert.equal(r.siguiente.t, 'Llamada');
  assert.deepEqual(r.tareas.map((t) => [t.id, t.atrasada, t.hecha]),
                   [['t3', true, false], ['t1', false, false], ['t2', false, false],
                    ['t4', false, true]]);
  assert.equal(r.tareas[1].hora, '11:00');
  assert.deepEqual(r.habitos.map((h) => [h.id, h.ok, h.racha]), [['h1', true, 3], ['h2', false, 0]]);
  assert.deepEqual(r.gym.semana, [true, false, false, false, false, false, false]);
  assert.equal(r.gym.hecho, true);
  assert.equal(r.gym.racha, 1, 'last week met 3 of 3; this one, 1 so far, does not count yet');
  assert.deepEqual(r.dinero, { porCobrar: 1200, ingresos: 450.5, meta: 3000 });
  assert.deepEqual(r.entregas.map((e) => [e.t, e.dias, e.cuando, e.sub]),
                   [['Tarde', -1, 'ayer', 'Casa nueva'], ['Primer montaje', 3, 'en 3 días', 'Casa nueva']]);
  assert.ok(['Primero lo importante', 'Una cosa cada vez'].includes(r.dorada));
  assert.deepEqual(r.ocultas, ['apple1']);
  assert.deepEqual(r.crono, { id: 'c2', t: 'Correo', ms: instante(HOY, '08:30') });
  assert.deepEqual(r.cronos, [{ id: 'c1', t: 'Edición', min: 75 }, { id: 'c2', t: 'Correo', min: 30 }]);
  // Reminders: the 10:00 shoot 15 minutes early and the 11:00 task; tomorrow's 09:45, more
  // than a day away, waits for a later summary.
  assert.deepEqual(r.avisos.map((a) => [a.id, a.ir, a.ms]), [
    ['evento-e3a', 'agenda', instante(HOY, '09:45')],
    ['tarea-t1', 'tareas', instante(HOY, '11:00')],
  ]);
  assert.deepEqual(resumen(semanaCompleta(), instante(HOY, '21:00'), APPLE).avisos.map((a) => a.id),
                   ['evento-e4a']);
  assert.equal(r.avisos[0].cuerpo, 'En 15 min, a las 10:00 · Plató 2');
});

test('situaciones de un día', async (t) => {
  await t.test('un crono que cruza la medianoche cuenta desde las 00:00 y sigue en marcha', () => {
    const [, doc, ahora] = CASOS.find((c) => c[0].startsWith('un crono'));
    const r = resumen(doc, ahora);
    assert.equal(r.crono.id, 'c9');
    assert.equal(r.crono.ms, instante(ayer, '23:30'));
    assert.deepEqual(r.cronos, [{ id: 'c9', t: 'Render', min: 30 }]);
  });
  await t.test('una tarea que venció ayer está atrasada', () => {
    const [, doc] = CASOS.find((c) => c[0].startsWith('una tarea'));
    assert.deepEqual(resumen(doc).tareas, [{ id: 'x', t: 'Pagar el alquiler', hecha: false,
                                            atrasada: true, hora: '' }]);
  });
  await t.test('rachas: seguida hasta ayer, rota, y sin hechos', () => {
    const [, doc] = CASOS.find((c) => c[0].startsWith('hábitos'));
    assert.deepEqual(resumen(doc).habitos.map((h) => [h.ok, h.racha]), [[false, 2], [false, 0], [false, 0]]);
  });
  await t.test('el gimnasio: semanas seguidas que cumplen el objetivo', () => {
    const lunes = N.fechas.lunes(HOY);
    const hechos = [0, 2, 4, -7, -5, -3, -14, -12].map((n) => sumaDias(lunes, n));
    const r = resumen({ rev: 1, gym: { objetivo: 2, hechos, plan: [true] } }, instante(sumaDias(lunes, 4), '12:00'));
    assert.equal(r.gym.racha, 3);
    assert.deepEqual(r.gym.plan, [true, false, false, false, false, false, false]);
    assert.equal(r.gym.objetivo, 2);
  });
  await t.test('el aviso de un evento ya pasado no se programa', () => {
    const r = resumen({ rev: 1, eventos: [{ id: 'p', t: 'Pasado', fecha: HOY, ini: '08:00', aviso: 0 }] });
    assert.deepEqual(r.avisos, []);
  });
  await t.test('un evento sin fin válido dura lo que su inicio', () => {
    const r = resumen({ rev: 1, eventos: [{ id: 'p', t: 'X', fecha: HOY, ini: '12:00', fin: '11:00' }] });
    assert.equal(r.eventos[0].fin, '12:00');
  });
});

test('alterna', async (t) => {
  const doc = JSON.stringify(semanaCompleta());
  await t.test('una tarea dos veces vuelve a como estaba, con dos revisiones más', () => {
    const una = N.alterna(doc, 'tarea', 't2', AHORA);
    const u = JSON.parse(una);
    assert.equal(u.rev, 42);
    assert.equal(u.tareas[1].hecha, true);
    assert.equal(u.tareas[1].hechaEn, AHORA);
    assert.equal(resumen(u).tareas.find((x) => x.id === 't2').hecha, true);
    const dos = JSON.parse(N.alterna(una, 'tarea', 't2', AHORA + 1000));
    const original = JSON.parse(doc);
    assert.equal(dos.rev, 43);
    dos.rev = original.rev;
    assert.deepEqual(dos, original);
  });
  await t.test('el elemento del menú para el crono que el resumen da', () => {
    const r = resumen(JSON.parse(doc));
    const parado = JSON.parse(N.alterna(doc, 'crono', r.crono.id, AHORA));
    assert.equal(parado.cronos.find((c) => c.id === 'c2').fin, AHORA);
    assert.equal(resumen(parado).crono, null);
    // Again on the stopped one: a new timer for the same item, the old one kept as it was.
    const otra = JSON.parse(N.alterna(JSON.stringify(parado), 'crono', 'c2', AHORA + 60000));
    assert.equal(otra.cronos.length, 3);
    assert.equal(otra.cronos[1].fin, AHORA);
    assert.equal(resumen(otra, AHORA + 120000).crono.t, 'Correo');
  });
  await t.test('lo que no cambia nada devuelve el mismo texto', () => {
    for (const [datos, tipo, id] of [[doc, 'tarea', 'no-existe'], [doc, 'otra', 't1'],
                                     [doc, 'crono', 'c1x'], ['no es json', 'tarea', 't1'],
                                     ['{"rev":1}', 'crono', '']]) {
      assert.equal(N.alterna(datos, tipo, id, AHORA), datos, `${tipo} ${id}`);
    }
  });
  await t.test('un id numérico en el archivo se alterna con su texto', () => {
    const r = JSON.parse(N.alterna('{"rev":1,"tareas":[{"id":7,"t":"x"}]}', 'tarea', '7', AHORA));
    assert.equal(r.tareas[0].hecha, true);
  });
  await t.test('crono sin id para el que está en marcha', () => {
    const r = JSON.parse(N.alterna(doc, 'crono', '', AHORA));
    assert.equal(r.cronos[1].fin, AHORA);
  });
});

test('paraApple: los eventos propios de la ventana, como el calendario los copia', () => {
  const doc = semanaCompleta();
  doc.eventos.push({ id: 'lejos', t: 'Lejos', fecha: sumaDias(HOY, 201), ini: '10:00', fin: '11:00' });
  doc.eventos.push({ id: 'antes', t: 'Antes', fecha: sumaDias(HOY, -8), ini: '10:00', fin: '11:00' });
  doc.eventos.push({ id: 'no', t: 'Privado', fecha: HOY, ini: '10:00', fin: '11:00', copiar: false });
  const items = JSON.parse(N.paraApple(JSON.stringify(doc), AHORA));
  assert.equal(items.length, 15);
  for (const it of items) {
    assert.deepEqual(Object.keys(it).sort(), ['fecha', 'fin', 'id', 'ini', 'lugar', 't']);
    for (const v of Object.values(it)) assert.equal(typeof v, 'string');
  }
  assert.deepEqual(items.find((i) => i.id === 'todo'),
                   { id: 'todo', t: 'Vacaciones de Ana', fecha: HOY, ini: '00:00', fin: '23:59', lugar: '' });
  assert.deepEqual(JSON.parse(N.paraApple('roto', AHORA)), []);
});

test('un documento de 5 000 tareas', () => {
  const tareas = [];
  for (let i = 0; i < 5000; i++) {
    tareas.push({ id: 'k' + i, t: 'Tarea número ' + i + ' con un texto de longitud normal',
                  fecha: sumaDias(HOY, (i % 30) - 10), hora: i % 7 ? '' : '18:00', hecha: i % 3 === 0,
                  hechaEn: i % 3 === 0 ? AHORA - (i % 2) * 86400000 : undefined });
  }
  const texto = JSON.stringify({ rev: 9, tareas });
  const r = JSON.parse(N.resumen(texto, AHORA, '[]'));
  assert.deepEqual(faltas(r, 'Resumen'), []);
  const esperadas = tareas.filter((t) => (t.hecha ? t.hechaEn === AHORA : t.fecha <= HOY));
  assert.equal(r.tareas.length, esperadas.length);
  const nuevo = JSON.parse(N.alterna(texto, 'tarea', 'k4999', AHORA));
  assert.equal(nuevo.tareas.length, 5000);
  assert.equal(nuevo.tareas[4999].hecha, !tareas[4999].hecha);
  assert.equal(nuevo.rev, 10);
});

test('días en que cambia la hora', () => {
  const { dia, entre } = N.fechas;
  for (const f of ['2024-04-06', '2024-04-07', '2024-09-07', '2024-09-08', '2024-03-31', '2024-10-27']) {
    assert.equal(sumaDias(sumaDias(f, 1), -1), f);
    assert.equal(dia(instante(f)), f, 'a day begins on that day, even when its midnight does not exist');
    assert.equal(entre(f, sumaDias(f, 10)), 10);
  }
  // A timer from 23:30 to 01:30 counts only today's part, whatever today's first hour was.
  const ini = instante('2024-09-07', '23:30');
  const ahora = ini + 2 * 3600000;
  const r = resumen({ rev: 1, cronos: [{ id: 'c', t: 'Noche', ini, fin: null }],
                      eventos: [{ id: 'e', t: 'X', fecha: dia(ahora), ini: '10:00', fin: '11:00' }] }, ahora);
  assert.deepEqual(faltas(r, 'Resumen'), []);
  assert.equal(r.cronos[0].min, Math.floor((ahora - instante(dia(ahora))) / 60000));
  assert.ok(r.cronos[0].min < 120);
  assert.equal(r.eventos.length, 1);
});
