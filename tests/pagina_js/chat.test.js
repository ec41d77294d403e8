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
