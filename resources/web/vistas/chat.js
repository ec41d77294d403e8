'use strict';
// Chat: the conversation lives in the document; the host adds the key and carries the request.
(function (O) {
  const { h } = O;
  O.IAS = [['claude', 'Claude'], ['openai', 'ChatGPT'], ['gemini', 'Gemini'], ['openrouter', 'OpenRouter'], ['ollama', 'Ollama']];
  const nombreIa = (k) => (O.IAS.find(([c]) => c === k) || [k, k])[1];
  const SISTEMA = 'Eres el asistente de Orvesta, un organizador personal. Responde en español, breve y claro.';
  let conectadas = null; // providers with a key, from "estado"
  let modelos = {};      // provider -> list of model ids, once asked
  let esperando = false;

  O.iasConectadas = async function (otra = false) {
    if (conectadas && !otra) return conectadas;
    const r = await O.pide({ que: 'estado' });
    if (!Array.isArray(r.ias)) return null; // not known: nothing is claimed either way
    conectadas = r.ias.slice();
    if (!conectadas.includes('ollama')) conectadas.push('ollama');
    return conectadas;
  };
  O.olvidaModelos = () => { modelos = {}; conectadas = null; };

  // Each provider's own request and answer formats.
  function cuerpo(ia, modelo, mensajes) {
    const m = mensajes.map((x) => ({ role: x.rol === 'usuario' ? 'user' : 'assistant', content: x.texto }));
    if (ia === 'claude') return { model: modelo, max_tokens: 2048, system: SISTEMA, messages: m };
    if (ia === 'openai') return { model: modelo, instructions: SISTEMA, input: m };
    if (ia === 'ollama') return { model: modelo, stream: false, messages: [{ role: 'system', content: SISTEMA }, ...m] };
    return { model: modelo, messages: [{ role: 'system', content: SISTEMA }, ...m] };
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

  async function envia(texto) {
    const chat = O.datos.chat;
    if (!chat.ia) { O.aviso('Elige una IA primero.'); return; }
    if (!chat.modelo) {
      const lista = await pideModelos(chat.ia);
      if (!lista.length) return;
      O.cambia((d) => { d.chat.modelo = lista[0]; });
    }
    O.cambia((d) => d.chat.mensajes.push({ rol: 'usuario', texto, ms: Date.now() }));
    esperando = true; O.dibuja();
    const ia = chat.ia;
    const r = await O.pide({ que: 'ia', ia, cuerpo: JSON.stringify(cuerpo(ia, O.datos.chat.modelo, O.datos.chat.mensajes.filter((m) => m.rol !== 'error').slice(-20))) });
    esperando = false;
    let texto2 = null, error = r.error || '';
    if (!error) {
      let j = {};
      try { j = JSON.parse(r.json || '{}'); } catch (e) { j = {}; }
      if (r.estado === 200) texto2 = respuesta(ia, j);
      if (!texto2) {
        const detalle = j.error && (j.error.message || j.error);
        error = nombreIa(ia) + ' ha respondido ' + r.estado + (detalle ? ': ' + detalle : '');
      }
    }
    // The document may have been replaced while the answer was on its way.
    O.cambia((d) => d.chat.mensajes.push(texto2 ? { rol: 'ia', texto: texto2, ms: Date.now(), ia } : { rol: 'error', texto: error, ms: Date.now() }));
  }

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
      const manda = () => {
        const t = campo.value.trim();
        if (!t || esperando) return;
        campo.value = ''; O.olvida('chat-t');
        envia(t);
      };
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
        h('div.mensajes', { 'aria-live': 'polite' }, chat.mensajes.map((m) =>
          h('div', { className: 'mensaje ' + (m.rol === 'usuario' ? 'usuario' : m.rol === 'error' ? 'error' : '') }, m.texto)),
          esperando ? h('div.mensaje.suave', 'Pensando…') : null),
        h('div.tarjeta', campo, h('div.fila', h('button.primario', { type: 'button', onclick: manda }, 'Enviar'))));
    },
  };
})(window.O);
