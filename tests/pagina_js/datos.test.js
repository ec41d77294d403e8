'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { Anfitrion, pagina, espera, hasta } = require('./entorno.js');

const doc = (rev, tareas = []) => JSON.stringify({ rev, tareas });
// Values made in the page's own realm, as plain values of this one.
const plano = (x) => JSON.parse(JSON.stringify(x));

test('carga', async (t) => {
  await t.test('sin archivo empieza vacía, con revisión 0', async () => {
    const { O } = pagina(new Anfitrion(''));
    await O.carga();
    assert.equal(O.datos.rev, 0);
    assert.deepEqual(plano(O.datos.tareas), []);
  });
  await t.test('un documento viejo recibe lo que le falta y guarda lo que no conoce', async () => {
    const { O } = pagina(new Anfitrion(JSON.stringify({ rev: 4, tareas: [{ id: 'a', t: 'x' }], propio: { z: 1 } })));
    await O.carga();
    assert.equal(O.datos.rev, 4);
    assert.deepEqual(plano(O.datos.propio), { z: 1 });
    assert.ok(Array.isArray(O.datos.cronos) && Array.isArray(O.datos.chat.mensajes));
  });
  await t.test('el aviso del anfitrión se muestra tal cual', async () => {
    const a = new Anfitrion(doc(2));
    a.aviso = 'El archivo de datos estaba dañado. Se ha recuperado la copia del 2024-05-01.';
    const p = pagina(a);
    await p.O.carga();
    assert.equal(p.aviso(), a.aviso);
  });
});

test('guarda', async (t) => {
  await t.test('varios cambios seguidos son un solo guardado, con la revisión de la que parten', async () => {
    const a = new Anfitrion(doc(3));
    const { O } = pagina(a);
    await O.carga();
    for (const n of ['uno', 'dos', 'tres']) O.cambia((d) => d.tareas.push({ id: n, t: n }), false);
    await hasta(() => !O.guardando());
    assert.equal(a.guardas().length, 1);
    assert.equal(a.guardas()[0].base, 3);
    assert.equal(JSON.parse(a.archivo).rev, 4);
    assert.equal(JSON.parse(a.archivo).tareas.length, 3);
    O.cambia((d) => { d.tareas[0].t = 'otro'; }, false);
    await hasta(() => !O.guardando());
    assert.deepEqual(a.guardas().map((g) => g.base), [3, 4]);
  });
  await t.test('un cambio durante un guardado sale después, sobre la revisión nueva', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    await O.carga();
    a.retener = true;
    O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    await hasta(() => a.retenidas.length === 1);
    O.cambia((d) => d.tareas.push({ id: 'b', t: 'b' }), false);
    await espera(30);
    assert.equal(a.guardas().length, 1, 'the second waits for the first');
    a.suelta();
    await hasta(() => !O.guardando());
    assert.deepEqual(a.guardas().map((g) => g.base), [1, 2]);
    assert.deepEqual(JSON.parse(a.archivo).tareas.map((x) => x.id), ['a', 'b']);
  });
  await t.test('si otra copia se guardó antes, esa gana y se dice', async () => {
    const a = new Anfitrion(doc(1));
    const p = pagina(a);
    await p.O.carga();
    a.archivo = doc(2, [{ id: 'bandeja', t: 'De la bandeja', hecha: true }]);
    p.O.cambia((d) => d.tareas.push({ id: 'mia', t: 'Mía' }), false);
    await hasta(() => !p.O.guardando());
    assert.deepEqual(plano(p.O.datos.tareas.map((x) => x.id)), ['bandeja']);
    assert.equal(p.O.datos.rev, 2);
    assert.match(p.aviso(), /Otra copia/);
    assert.equal(a.guardas().length, 1, 'nothing is stored again behind the user');
  });
  await t.test('un fallo al guardar no pierde nada: se avisa y se intenta otra vez', async () => {
    const a = new Anfitrion(doc(5));
    const p = pagina(a);
    await p.O.carga();
    a.falla = 'No queda espacio en el disco';
    p.O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    await hasta(() => a.guardas().length >= 1);
    await hasta(() => p.aviso().includes('No queda espacio'));
    assert.equal(p.O.datos.rev, 5, 'the revision the store was based on stays');
    assert.equal(p.O.guardando(), true);
    a.falla = null;
    await hasta(() => !p.O.guardando());
    assert.ok(a.guardas().every((g) => g.base === 5));
    assert.equal(JSON.parse(a.archivo).tareas[0].id, 'a');
  });
  await t.test('sin la orden en el anfitrión queda pendiente y lo dice', async () => {
    const a = new Anfitrion(doc(1));
    a.sinOrdenes.add('guarda');
    const p = pagina(a);
    await p.O.carga();
    p.O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    await hasta(() => p.aviso().includes('No se ha podido guardar'));
    assert.match(p.aviso(), /aún no sabe hacerlo/);
    assert.equal(p.O.guardando(), true);
    a.sinOrdenes.clear(); // a host that has it stores what waited
    await hasta(() => !p.O.guardando());
    assert.equal(JSON.parse(a.archivo).tareas[0].id, 'a');
  });
});

test('externo', async (t) => {
  await t.test('se adopta enseguida; sin cambios pendientes no hay aviso', async () => {
    const a = new Anfitrion(doc(1));
    const p = pagina(a);
    await p.O.carga();
    let dibujos = 0;
    p.O.alCambiar(() => dibujos++);
    p.O.externo(doc(2, [{ id: 'x', t: 'De fuera' }]));
    assert.equal(p.O.datos.rev, 2);
    assert.equal(p.O.datos.tareas[0].t, 'De fuera');
    assert.equal(dibujos, 1);
    assert.equal(p.aviso(), '');
  });
  await t.test('con cambios sin guardar, gana lo de fuera y se dice', async () => {
    const a = new Anfitrion(doc(1));
    const p = pagina(a);
    p.O.ESPERA = 1000;
    await p.O.carga();
    p.O.cambia((d) => d.tareas.push({ id: 'mia', t: 'Mía' }), false);
    p.O.externo(doc(2, [{ id: 'x', t: 'De fuera' }]));
    assert.match(p.aviso(), /cambiado fuera/);
    assert.equal(p.O.guardando(), false);
    assert.deepEqual(plano(p.O.datos.tareas.map((x) => x.id)), ['x']);
  });
  await t.test('un texto que no es un documento se ignora', async () => {
    const p = pagina(new Anfitrion(doc(1, [{ id: 'a', t: 'a' }])));
    await p.O.carga();
    for (const malo of ['', 'no', '[1]', 'null']) p.O.externo(malo);
    assert.equal(p.O.datos.tareas[0].id, 'a');
  });
});

test('pide', async (t) => {
  await t.test('una orden que el anfitrión no tiene vuelve como falta, sin lanzar', async () => {
    const a = new Anfitrion('');
    const { O } = pagina(a);
    assert.deepEqual(plano(await O.pide({ que: 'pdf' })), { falta: true, error: 'Esta versión de Orvesta aún no sabe hacerlo' });
  });
  await t.test('sin puente', async () => {
    const { O } = pagina(null);
    const r = await O.pide({ que: 'carga' });
    assert.equal(r.falta, true);
  });
});

test('sustituye: importar o empezar de cero conserva la revisión para que el guardado valga', async () => {
  const a = new Anfitrion(doc(7, [{ id: 'a', t: 'a' }]));
  const { O } = pagina(a);
  await O.carga();
  O.sustituye({ rev: 99, tareas: [{ id: 'nueva', t: 'n' }] });
  await hasta(() => !O.guardando());
  assert.equal(a.guardas()[0].base, 7);
  assert.equal(JSON.parse(a.archivo).rev, 8);
  assert.equal(JSON.parse(a.archivo).tareas[0].id, 'nueva');
});

test('guardaTodo: lo que espera se guarda ya, antes de cerrar', async (t) => {
  await t.test('un cambio en su pausa se guarda sin esperarla', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    O.ESPERA = 60000;
    await O.carga();
    O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    assert.equal(await O.guardaTodo(), true);
    assert.deepEqual(JSON.parse(a.archivo).tareas.map((x) => x.id), ['a']);
  });
  await t.test('espera al guardado en vuelo y guarda lo que vino detrás', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    O.ESPERA = 60000;
    await O.carga();
    a.retener = true;
    O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    O.guardaYa();
    await hasta(() => a.retenidas.length === 1);
    O.cambia((d) => d.tareas.push({ id: 'b', t: 'b' }), false);
    const todo = O.guardaTodo();
    a.suelta();
    assert.equal(await todo, true);
    assert.deepEqual(a.guardas().map((g) => g.base), [1, 2]);
    assert.deepEqual(JSON.parse(a.archivo).tareas.map((x) => x.id), ['a', 'b']);
  });
  await t.test('un guardado que espera su reintento se intenta ya', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    O.REINTENTO = 60000;
    await O.carga();
    a.falla = 'No queda espacio en el disco';
    O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    await hasta(() => a.guardas().length === 1);
    await espera(10);
    assert.equal(O.guardando(), true, 'waiting for its retry');
    a.falla = null;
    assert.equal(await O.guardaTodo(), true);
    assert.equal(JSON.parse(a.archivo).tareas[0].id, 'a');
  });
  await t.test('si aún falla lo dice, y lo cambiado sigue en la página', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    O.REINTENTO = 60000;
    await O.carga();
    a.falla = 'Sistema de archivos de solo lectura';
    O.cambia((d) => d.tareas.push({ id: 'a', t: 'a' }), false);
    assert.equal(await O.guardaTodo(), false);
    assert.equal(O.datos.tareas[0].id, 'a');
  });
  await t.test('sin nada que guardar, no se guarda nada', async () => {
    const a = new Anfitrion(doc(1));
    const { O } = pagina(a);
    await O.carga();
    assert.equal(await O.guardaTodo(), true);
    assert.equal(a.guardas().length, 0);
  });
});

test('trasGuardar: lo que borra un archivo espera al documento que ya no lo nombra', async (t) => {
  const prepara = async (a) => {
    const p = pagina(a);
    p.O.ESPERA = 60000;
    await p.O.carga();
    const hecho = [];
    p.O.cambia((d) => { d.tareas = []; }, false);
    p.O.trasGuardar(() => hecho.push('borrada'));
    return { ...p, hecho };
  };
  await t.test('nada antes del guardado; después, una vez', async () => {
    const a = new Anfitrion(doc(1, [{ id: 'a', t: 'a', foto: 'f1' }]));
    const { O, hecho } = await prepara(a);
    await espera(20);
    assert.deepEqual(hecho, [], 'not before the document without it is stored');
    a.falla = 'No queda espacio en el disco';
    await O.guardaYa();
    assert.deepEqual(hecho, [], 'a failed store stores nothing');
    a.falla = null;
    await O.guardaTodo();
    assert.deepEqual(hecho, ['borrada']);
    O.cambia((d) => { d.tareas = []; }, false);
    await O.guardaTodo();
    assert.deepEqual(hecho, ['borrada']);
  });
  await t.test('un cambio hecho mientras se guarda espera a su propio guardado', async () => {
    const a = new Anfitrion(doc(1));
    const p = pagina(a);
    p.O.ESPERA = 60000;
    await p.O.carga();
    a.retener = true;
    p.O.cambia((d) => d.tareas.push({ id: 'x', t: 'x' }), false);
    p.O.guardaYa();
    await hasta(() => a.retenidas.length === 1);
    const hecho = [];
    p.O.cambia((d) => { d.tareas = []; }, false);
    p.O.trasGuardar(() => hecho.push('borrada'));
    a.suelta();
    await hasta(() => a.guardas().length === 1 && a.retenidas.length === 0);
    await espera(10);
    assert.deepEqual(hecho, [], 'the store in flight did not hold that change');
    await p.O.guardaTodo();
    assert.deepEqual(hecho, ['borrada']);
  });
  await t.test('si otra copia gana, no se borra nada', async () => {
    const a = new Anfitrion(doc(1, [{ id: 'a', t: 'a', foto: 'f1' }]));
    const { O, hecho } = await prepara(a);
    a.archivo = doc(2, [{ id: 'a', t: 'a', foto: 'f1' }]);
    await O.guardaTodo();
    assert.deepEqual(hecho, []);
    assert.equal(O.datos.tareas[0].foto, 'f1');
  });
  await t.test('si llegan datos de fuera sobre el cambio, tampoco', async () => {
    const a = new Anfitrion(doc(1, [{ id: 'a', t: 'a', foto: 'f1' }]));
    const { O, hecho } = await prepara(a);
    O.externo(doc(2, [{ id: 'a', t: 'a', foto: 'f1' }]));
    await O.guardaTodo();
    assert.deepEqual(hecho, []);
  });
});
