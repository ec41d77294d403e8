'use strict';
// Chat: the conversation lives in the document; the host adds the key and carries the request.
(function (O) {
  const { h } = O;
  O.IAS = [['claude', 'Claude'], ['openai', 'ChatGPT'], ['gemini', 'Gemini'], ['openrouter', 'OpenRouter'], ['ollama', 'Ollama']];
  const nombreIa = (k) => (O.IAS.find(([c]) => c === k) || [k, k])[1];
  const SISTEMA = 'Eres el asistente de Orvesta, un organizador personal. Responde en español, breve y claro.';
  let conectadas = null; // providers with a key, from "estado"
  let modelos = {};      // provider -> list of model ids, once asked
  let enCamino = null;   // the message on its way, until its answer is in

  O.iasConectadas = async function (otra = false) {
    if (conectadas && !otra) return conectadas;
    const r = await O.pide({ que: 'estado' });
    if (!Array.isArray(r.ias)) return null; // not known: nothing is claimed either way
    conectadas = r.ias.slice();
    if (!conectadas.includes('ollama')) conectadas.push('ollama');
    return conectadas;
  };
  O.olvidaModelos = () => { modelos = {}; conectadas = null; };

  // Today as the model is told it when the user shares the day: the agenda and the tasks still
  // to do, a few dozen at most.
  const MAS_TAREAS = 40;
  O.diaParaIa = function (ahora = Date.now()) {
    const r = N.resumenDe(O.datos, ahora, O.apple);
    const hora = (hm) => +hm.slice(0, 2) + ':' + hm.slice(3);
    const lineas = ['Hoy es ' + r.dia + ' (' + r.fecha + ') y son las ' + O.F.hora(ahora) + '.'];
    lineas.push(r.eventos.length ? 'Agenda de hoy:' : 'Agenda de hoy: nada.');
    for (const e of r.eventos) {
      const cuando = e.ini === '00:00' && e.fin === '23:59' ? 'todo el día' : hora(e.ini) + '–' + hora(e.fin);
      lineas.push('- ' + cuando + ': ' + (e.t || 'sin título') + (e.sub ? ' (' + e.sub + ')' : ''));
    }
    const pendientes = r.tareas.filter((t) => !t.hecha);
    lineas.push(pendientes.length ? 'Tareas pendientes:' : 'Tareas pendientes: ninguna.');
    for (const t of pendientes.slice(0, MAS_TAREAS)) {
      lineas.push('- ' + (t.t || 'sin texto') + (t.atrasada ? ' (atrasada)' : t.hora ? ' (a las ' + hora(t.hora) + ')' : ''));
    }
    if (pendientes.length > MAS_TAREAS) lineas.push('- y ' + (pendientes.length - MAS_TAREAS) + ' más');
    return lineas.join('\n');
  };
  function sistema() {
    if (!O.datos.chat.compartirDia) return SISTEMA;
    return SISTEMA + ' El usuario comparte contigo su día, tal como lo tiene en Orvesta:\n' + O.diaParaIa();
  }

  // Each provider's own request and answer formats.
  function cuerpo(ia, modelo, mensajes) {
    const s = sistema();
    const m = mensajes.map((x) => ({ role: x.rol === 'usuario' ? 'user' : 'assistant', content: x.texto }));
    if (ia === 'claude') return { model: modelo, max_tokens: 2048, system: s, messages: m };
    if (ia === 'openai') return { model: modelo, instructions: s, input: m };
    if (ia === 'ollama') return { model: modelo, stream: false, messages: [{ role: 'system', content: s }, ...m] };
    return { model: modelo, messages: [{ role: 'system', content: s }, ...m] };
  }
  function respuesta(ia, j) {
    if (ia === 'claude') return (j.content || []).filter((c) => c.type === 'text').map((c) => c.text).join('\n');
    if (ia === 'openai') {
      if (typeof j.output_text === 'string') return j.output_text;
      return (j.output || []).flatMap((o) => o.content || []).filter((c) => c.type === 'output_text').map((c) => c.text).join('\n');
    }
    if (ia === 'ollama') return j.message && j.message.content;
    return j.choices && j.choices[0] && j.choices[0].message && j.choices[0].message.content;
  }
  function listaModelos(ia, j) {
    if (ia === 'ollama') return (j.models || []).map((m) => m.name).filter(Boolean);
    return (j.data || []).map((m) => m.id).filter(Boolean);
  }

  async function pideModelos(ia) {
    if (modelos[ia]) return modelos[ia];
    const r = await O.pide({ que: 'iaModelos', ia });
    if (!r.ok) { O.aviso(r.error || 'No he podido ver los modelos', 'error'); return []; }
    let j = {};
    try { j = JSON.parse(r.json || '{}'); } catch (e) { j = {}; }
    modelos[ia] = listaModelos(ia, j);
    return modelos[ia];
  }

  const redibuja = () => { if (O.dibuja && O.cargado) O.dibuja(); };

  // Sends a message; true once it and its answer are in the conversation. Until then the
  // message is only on its way (shown, not stored), so a failure leaves the conversation as it
  // was, with the error after it, and the text where the user wrote it.
  O.enviaChat = async function (texto) {
    if (enCamino) return false;
    const chat = O.datos.chat;
    if (!chat.ia) { O.aviso('Elige una IA primero.'); return false; }
    if (!chat.modelo) {
      const lista = await pideModelos(chat.ia);
      if (!lista.length) return false;
      O.cambia((d) => { d.chat.modelo = lista[0]; });
    }
    const ia = O.datos.chat.ia;
    const mio = { rol: 'usuario', texto, ms: Date.now() };
    const historia = O.datos.chat.mensajes.filter((m) => m && m.rol !== 'error').slice(-19).concat([mio]);
    enCamino = mio;
    redibuja();
    let r;
    try {
      r = await O.pide({ que: 'ia', ia, cuerpo: JSON.stringify(cuerpo(ia, O.datos.chat.modelo, historia)) });
    } finally {
      enCamino = null;
    }
    let suyo = null, error = r.error || '';
    if (!error) {
      let j = {};
      try { j = JSON.parse(r.json || '{}'); } catch (e) { j = {}; }
      if (r.estado === 200) suyo = respuesta(ia, j);
      if (!suyo) error = O.errorDeIa(ia, r.estado, j);
    }
    // The document may have been replaced while the answer was on its way: it goes into the
    // one there is now.
    if (suyo) O.cambia((d) => d.chat.mensajes.push(mio, { rol: 'ia', texto: suyo, ms: Date.now(), ia }));
    else O.cambia((d) => d.chat.mensajes.push({ rol: 'error', texto: error, ms: Date.now() }));
    return !!suyo;
  };
  O.chatOcupado = () => enCamino !== null;

  // A provider's answer that holds no reply, in words, with its code and what it said.
  O.errorDeIa = function (ia, estado, j) {
    const n = nombreIa(ia);
    const e = j && j.error;
    const detalle = String((e && (e.message || (typeof e === 'string' ? e : ''))) || (j && j.message) || '').slice(0, 300);
    let texto;
    if (estado === 200) texto = n + ' no ha dado ninguna respuesta';
    else if (estado === 400) texto = n + ' no ha entendido la petición (400)';
    else if (estado === 401) texto = 'La clave no vale (401)';
    else if (estado === 403) texto = 'Esa clave no tiene permiso para esto en ' + n + ' (403)';
    else if (estado === 404) texto = 'Ese modelo no existe en ' + n + ' (404)';
    else if (estado === 408 || estado === 504) texto = n + ' ha tardado demasiado en responder (' + estado + ')';
    else if (estado === 413) texto = 'La conversación es demasiado larga para ' + n + ' (413)';
    else if (estado === 429) texto = 'Demasiadas peticiones; vuelve a intentarlo en un momento (429)';
    else if (estado >= 500 && estado < 600) texto = n + ' tiene problemas ahora mismo; vuelve a intentarlo más tarde (' + estado + ')';
    else if (estado >= 300 && estado < 400) texto = n + ' ha respondido con una redirección (' + estado + ')';
    else texto = n + ' no ha podido responder (' + estado + ')';
    return detalle ? texto + '\n' + detalle : texto;
  };

  O.vistas.chat = {
    titulo: 'Chat', icono: '✉',
    alEntrar() { conectadas = null; },
    pinta() {
      const chat = O.datos.chat;
      const campo = O.campo('chat-t', { rows: 3, placeholder: 'Escribe y pulsa Ctrl+Intro', 'aria-label': 'Mensaje', 'data-primero': true });
      const elige = h('select', { 'aria-label': 'IA', onchange: (e) => O.cambia(() => { chat.ia = e.target.value; chat.modelo = ''; }) },
        h('option', { value: '' }, 'Elige una IA'), O.IAS.map(([k, n]) => h('option', { value: k, selected: chat.ia === k }, n)));
      const modelo = h('select', { 'aria-label': 'Modelo', onchange: (e) => O.cambia(() => { chat.modelo = e.target.value; }) },
        h('option', { value: chat.modelo }, chat.modelo || 'Modelo'));
      modelo.addEventListener('focus', async () => {
        if (!chat.ia || modelo.dataset.lleno) return;
        const lista = await pideModelos(chat.ia);
        modelo.dataset.lleno = '1';
        modelo.replaceChildren(...lista.map((m) => h('option', { value: m, selected: m === chat.modelo }, m)));
      });
      // The text stays in the box until its answer is in; a failed send leaves it there.
      const manda = async () => {
        const t = campo.value.trim();
        if (!t || enCamino) return;
        if (!(await O.enviaChat(t))) return;
        if ((O.borradores.get('chat-t') || '').trim() === t) O.olvida('chat-t');
        const ahora = document.querySelector('[data-campo="chat-t"]');
        if (ahora && ahora.value.trim() === t) ahora.value = '';
      };
      campo.readOnly = !!enCamino;
      campo.addEventListener('keydown', (e) => { if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) { e.preventDefault(); manda(); } });
      const pista = O.h('p.suave');
      O.iasConectadas().then((ias) => {
        if (ias && chat.ia && !ias.includes(chat.ia)) pista.textContent = nombreIa(chat.ia) + ' no está conectada: conéctala en Ajustes.';
      });
      return h('div',
        h('h1', { tabIndex: -1 }, 'Chat'),
        h('div.fila', elige, modelo,
          chat.mensajes.length ? h('button.mini', { type: 'button', onclick: async () => {
            if (await O.pregunta('¿Borrar la conversación?', 'Borrar')) O.cambia(() => { chat.mensajes = []; });
          } }, 'Nueva conversación') : null),
        pista,
        chat.compartirDia ? h('p.suave', { id: 'dia-compartido' }, '☀ Compartes tu día con la IA: cada mensaje lleva la agenda de hoy y tus tareas pendientes. ',
          h('button.mini', { type: 'button', onclick: () => O.ir('ajustes') }, 'Cambiar en Ajustes')) : null,
        h('div.mensajes', { 'aria-live': 'polite' }, chat.mensajes.map((m) =>
          h('div', { className: 'mensaje ' + (m.rol === 'usuario' ? 'usuario' : m.rol === 'error' ? 'error' : '') }, m.texto)),
          enCamino ? [h('div.mensaje.usuario.en-camino', enCamino.texto), h('div.mensaje.suave', 'Pensando…')] : null),
        h('div.tarjeta', campo, h('div.fila', h('button.primario', { type: 'button', onclick: manda }, 'Enviar'))));
    },
  };
})(window.O);
