'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { Anfitrion, pagina, hasta } = require('./entorno.js');

const plano = (x) => JSON.parse(JSON.stringify(x));
const respuestaClaude = (texto) => ({ estado: 200, json: JSON.stringify({ content: [{ type: 'text', text: texto }] }) });

async function conChat(chat, ia) {
  const a = new Anfitrion(JSON.stringify({ rev: 1, chat }));
  a.ordenes.ia = ia;
  const p = pagina(a, ['chat']);
  await p.O.carga();
  return { a, ...p };
}

test('enviar un mensaje', async (t) => {
  await t.test('con respuesta, el mensaje y la respuesta quedan en la conversación', async () => {
    const { a, O } = await conChat({ ia: 'claude', modelo: 'm', mensajes: [] }, () => respuestaClaude('Nada más.'));
    assert.equal(await O.enviaChat('¿Qué tengo hoy?'), true);
    assert.deepEqual(plano(O.datos.chat.mensajes.map((m) => [m.rol, m.texto])),
      [['usuario', '¿Qué tengo hoy?'], ['ia', 'Nada más.']]);
    const pedido = JSON.parse(a.mensajes.find((m) => m.que === 'ia').cuerpo);
    assert.deepEqual(pedido.messages, [{ role: 'user', content: '¿Qué tengo hoy?' }]);
    await hasta(() => !O.guardando());
    assert.equal(JSON.parse(a.archivo).chat.mensajes.length, 2);
  });
  await t.test('si falla, solo el error queda, y la historia que se manda no lo lleva', async () => {
    const { a, O } = await conChat({ ia: 'claude', modelo: 'm', mensajes: [] },
      () => ({ error: 'Sin conexión con Claude. Mira tu internet y prueba otra vez.' }));
    assert.equal(await O.enviaChat('Hola'), false);
    assert.deepEqual(plano(O.datos.chat.mensajes.map((m) => [m.rol, m.texto])),
      [['error', 'Sin conexión con Claude. Mira tu internet y prueba otra vez.']]);
    a.ordenes.ia = () => respuestaClaude('Hola.');
    assert.equal(await O.enviaChat('Hola'), true);
    const pedido = JSON.parse(a.mensajes.filter((m) => m.que === 'ia')[1].cuerpo);
    assert.deepEqual(pedido.messages, [{ role: 'user', content: 'Hola' }]);
  });
  await t.test('uno a la vez: mientras uno va de camino, otro no sale', async () => {
    let suelta;
    const { a, O } = await conChat({ ia: 'claude', modelo: 'm', mensajes: [] },
      () => new Promise((r) => { suelta = () => r(respuestaClaude('Sí.')); }));
    const primero = O.enviaChat('Uno');
    await hasta(() => suelta);
    assert.equal(O.chatOcupado(), true);
    assert.equal(await O.enviaChat('Dos'), false);
    suelta();
    assert.equal(await primero, true);
    assert.equal(a.mensajes.filter((m) => m.que === 'ia').length, 1);
  });
  await t.test('si los datos cambian mientras tanto, la respuesta va a los nuevos', async () => {
    let suelta;
    const { O } = await conChat({ ia: 'claude', modelo: 'm', mensajes: [] },
      () => new Promise((r) => { suelta = () => r(respuestaClaude('Sí.')); }));
    const envio = O.enviaChat('Uno');
    await hasta(() => suelta);
    O.externo(JSON.stringify({ rev: 5, chat: { ia: 'claude', modelo: 'm', mensajes: [{ rol: 'usuario', texto: 'De fuera', ms: 1 }] } }));
    suelta();
    await envio;
    assert.deepEqual(plano(O.datos.chat.mensajes.map((m) => m.texto)), ['De fuera', 'Uno', 'Sí.']);
  });
});

test('los errores de un proveedor se dicen con palabras y su código', async (t) => {
  const casos = [
    [404, { error: { type: 'not_found_error', message: 'model: claude-x' } }, 'Ese modelo no existe en Claude (404)\nmodel: claude-x'],
    [401, { error: { message: 'invalid x-api-key' } }, 'La clave no vale (401)\ninvalid x-api-key'],
    [429, {}, 'Demasiadas peticiones; vuelve a intentarlo en un momento (429)'],
    [529, { error: { message: 'Overloaded' } }, 'Claude tiene problemas ahora mismo; vuelve a intentarlo más tarde (529)\nOverloaded'],
    [403, { error: 'forbidden' }, 'Esa clave no tiene permiso para esto en Claude (403)\nforbidden'],
    [400, { message: 'bad' }, 'Claude no ha entendido la petición (400)\nbad'],
    [413, {}, 'La conversación es demasiado larga para Claude (413)'],
    [504, {}, 'Claude ha tardado demasiado en responder (504)'],
    [302, {}, 'Claude ha respondido con una redirección (302)'],
    [418, {}, 'Claude no ha podido responder (418)'],
    [200, { content: [] }, 'Claude no ha dado ninguna respuesta'],
  ];
  for (const [estado, cuerpo, esperado] of casos) {
    await t.test(String(estado), async () => {
      const { O } = await conChat({ ia: 'claude', modelo: 'm', mensajes: [] },
        () => ({ estado, json: JSON.stringify(cuerpo) }));
      assert.equal(await O.enviaChat('Hola'), false);
      assert.equal(O.datos.chat.mensajes.at(-1).texto, esperado);
    });
  }
  await t.test('el nombre es el de cada proveedor', async () => {
    const { O } = await conChat({ ia: 'openai', modelo: 'm', mensajes: [] }, () => ({ estado: 404, json: '{}' }));
    await O.enviaChat('Hola');
    assert.equal(O.datos.chat.mensajes.at(-1).texto, 'Ese modelo no existe en ChatGPT (404)');
  });
  await t.test('una respuesta que no es JSON también', async () => {
    const { O } = await conChat({ ia: 'gemini', modelo: 'm', mensajes: [] }, () => ({ estado: 503, json: '<html>' }));
    await O.enviaChat('Hola');
    assert.equal(O.datos.chat.mensajes.at(-1).texto, 'Gemini tiene problemas ahora mismo; vuelve a intentarlo más tarde (503)');
  });
});

test('compartir el día: solo si se elige, y entonces la agenda y las tareas pendientes van con el mensaje', async (t) => {
  const hoy = new Date();
  const dia = (d) => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  const manana = new Date(hoy.getFullYear(), hoy.getMonth(), hoy.getDate() + 1, 12);
  const ayer = new Date(hoy.getFullYear(), hoy.getMonth(), hoy.getDate() - 1, 12);
  const datos = (compartirDia) => {
    const a = new Anfitrion(JSON.stringify({
      rev: 1, chat: compartirDia === undefined ? { ia: 'claude', modelo: 'm', mensajes: [] } : { ia: 'claude', modelo: 'm', mensajes: [], compartirDia },
      eventos: [{ id: 'e1', t: 'Rodaje', fecha: dia(hoy), ini: '09:30', fin: '11:00', lugar: 'Plató 2' },
                { id: 'e2', t: 'Cumple de Ana', fecha: dia(hoy), todoDia: true },
                { id: 'e3', t: 'Mañana no', fecha: dia(manana), ini: '10:00', fin: '11:00' }],
      tareas: [{ id: 't1', t: 'Comprar pan', fecha: dia(hoy), hora: '18:05', hecha: false },
               { id: 't2', t: 'Llamar al banco', fecha: dia(ayer), hora: '', hecha: false },
               { id: 't3', t: 'Ya hecha', fecha: dia(hoy), hora: '', hecha: true, hechaEn: Date.now() },
               { id: 't4', t: 'Otro día', fecha: dia(manana), hora: '', hecha: false }],
    }));
    a.ordenes.ia = () => respuestaClaude('Vale.');
    return a;
  };
  const sistemaMandado = async (a) => {
    const { O } = pagina(a, ['chat']);
    await O.carga();
    assert.equal(await O.enviaChat('¿Qué tengo hoy?'), true);
    return JSON.parse(a.mensajes.find((m) => m.que === 'ia').cuerpo).system;
  };
  await t.test('sin elegirlo (lo de siempre, o un documento de antes) no va nada del día', async () => {
    for (const compartir of [undefined, false]) {
      const s = await sistemaMandado(datos(compartir));
      assert.doesNotMatch(s, /Rodaje|Comprar pan|Agenda/);
    }
    const { O } = pagina(new Anfitrion(''), ['chat']);
    assert.equal(O.vacio().chat.compartirDia, false);
  });
  await t.test('elegido, va la agenda de hoy y lo pendiente, y nada de otros días ni lo hecho', async () => {
    const s = await sistemaMandado(datos(true));
    const lineas = s.split('\n');
    assert.match(lineas[1], new RegExp('^Hoy es .*\\(' + dia(hoy) + '\\) y son las \\d{1,2}:\\d{2}\\.$'));
    assert.deepEqual(lineas.slice(2), [
      'Agenda de hoy:', '- todo el día: Cumple de Ana', '- 9:30–11:00: Rodaje (Plató 2)',
      'Tareas pendientes:', '- Llamar al banco (atrasada)', '- Comprar pan (a las 18:05)']);
  });
  await t.test('con miles de tareas solo van unas pocas y cuántas quedan', async () => {
    const { O } = pagina(new Anfitrion(''), ['chat']);
    O.datos.tareas = Array.from({ length: 5000 }, (_, i) => ({ id: 't' + i, t: 'Tarea ' + i, fecha: '', hora: '', hecha: false }));
    const lineas = O.diaParaIa().split('\n');
    assert.equal(lineas.length, 1 + 1 + 1 + 40 + 1);
    assert.equal(lineas[lineas.length - 1], '- y 4960 más');
  });
});
