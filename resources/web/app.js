'use strict';
// The window: the views, the way between them, and the page functions the host calls.
(function (O) {
  const ORDEN = ['hoy', 'agenda', 'tareas', 'proyectos', 'tiempo', 'captura', 'chat', 'ajustes'];
  let actual = 'hoy';
  let parametro = '';

  function menu() {
    const nav = document.getElementById('vistas');
    nav.replaceChildren(...ORDEN.map((nombre, i) => {
      const v = O.vistas[nombre];
      return O.h('button', {
        type: 'button', id: 'ir-' + nombre, title: v.titulo + ' (Alt+' + (i + 1) + ')',
        'aria-current': nombre === actual ? 'page' : null, 'aria-keyshortcuts': 'Alt+' + (i + 1),
        onclick: () => O.ir(nombre),
      }, O.h('span.icono', { 'aria-hidden': 'true' }, v.icono), O.h('span.nombre', v.titulo));
    }));
  }

  // What has the focus in a view, as a way to find the same thing drawn again: a field by its
  // draft's key, the title, else a control by its tag and its name (each control's name says
  // what and which), when one alone has it.
  const nombreDe = (el) => el.getAttribute('aria-label') || el.textContent;
  function senas(el, raiz) {
    if (!el || el === raiz || !raiz.contains(el)) return null;
    if (el.dataset.campo) {
      const selector = '[data-campo="' + CSS.escape(el.dataset.campo) + '"]';
      return () => raiz.querySelector(selector);
    }
    if (el.tagName === 'H1') return () => raiz.querySelector('h1');
    const etiqueta = el.tagName, nombre = nombreDe(el);
    return () => {
      const iguales = [...raiz.getElementsByTagName(etiqueta)].filter((x) => nombreDe(x) === nombre);
      return iguales.length === 1 ? iguales[0] : null;
    };
  }

  // Draws the current view again. Whatever has the focus gets it back, caret and all.
  O.dibuja = function () {
    const raiz = document.getElementById('vista');
    const foco = document.activeElement;
    const busca = senas(foco, raiz);
    const seleccion = busca && foco.dataset.campo && 'selectionStart' in foco ? [foco.selectionStart, foco.selectionEnd] : null;
    // Reading the scroll lays the page out: not worth it before anything is drawn.
    const desplazamiento = raiz.firstChild ? raiz.scrollTop : 0;
    const v = O.vistas[actual];
    const contenido = v.pinta(parametro);
    raiz.replaceChildren(contenido);
    raiz.dataset.vista = actual;
    if (desplazamiento) raiz.scrollTop = desplazamiento;
    if (busca) {
      const otro = busca();
      if (otro) {
        otro.focus({ preventScroll: true });
        if (seleccion) try { otro.setSelectionRange(seleccion[0], seleccion[1]); } catch (e) { /* not text */ }
      }
    }
  };

  // Going to a place: a view's name, or "proyecto:" and a project's name.
  O.ir = function (v, enfoca = true) {
    v = String(v || 'hoy');
    parametro = '';
    if (v.startsWith('proyecto:')) { parametro = v.slice(9); v = 'proyectos'; }
    else v = v.split('/')[0]; // "agenda/…": the view, whatever follows
    if (v === 'capturar') v = 'captura';
    // Own names only: "constructor" or "__proto__" from a link is no view.
    if (!Object.hasOwn(O.vistas, v)) v = 'hoy';
    const cambia = v !== actual;
    actual = v;
    if (cambia && O.vistas[v].alEntrar) O.vistas[v].alEntrar();
    menu();
    O.dibuja();
    if (cambia) document.getElementById('vista').scrollTop = 0;
    if (enfoca) {
      const primero = document.querySelector('#vista [data-primero]') || document.querySelector('#vista h1');
      if (primero) primero.focus({ preventScroll: true });
    }
  };
  O.vistaActual = () => actual;

  // Page functions the host calls.
  window.externo = (j) => O.externo(j);
  window.deApple = (a) => O.deApple(a);
  window.ir = (v) => O.ir(v);
  window.chatear = () => O.ir('chat');
  window.avisa = (t) => O.aviso(t, 'error');
  // Before the program ends: what waits to be stored, stored now.
  window.guardaTodo = () => O.guardaTodo();
  window.capturar = (t) => {
    if (typeof t === 'string' && t.trim()) O.apunta(t);
    O.ir('captura');
  };

  O.alCambiar(() => { if (O.cargado) O.dibuja(); });

  document.addEventListener('keydown', (e) => {
    if (e.altKey && !e.ctrlKey && !e.metaKey && e.key >= '1' && e.key <= '8') {
      e.preventDefault();
      O.ir(ORDEN[+e.key - 1]);
    }
  });

  // The top strip moves the window, as a title bar does; a double click zooms it.
  const barra = document.getElementById('barra');
  barra.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || e.target.closest('button, input, a')) return;
    O.pide({ que: 'arrastra', doble: e.detail === 2 });
  });

  // The clock: countdowns and running timers move on without data changes. Nobody sees a
  // hidden window, and a redraw there would still wake the whole program: it catches up the
  // moment it shows.
  O.reloj = () => {
    if (!O.cargado || document.hidden) return;
    if (actual === 'hoy' || actual === 'tiempo' || actual === 'agenda') O.dibuja();
  };
  setInterval(() => O.reloj(), 30000);
  document.addEventListener('visibilitychange', () => O.reloj());

  menu();
  O.carga().then(() => {
    if (!document.getElementById('vista').firstChild) O.ir(actual, false);
    document.body.dataset.listo = '1';
    performance.mark('orvesta-pintada'); // the page's own work done: data read, Hoy in the DOM
    // The first frame with the data drawn (two frames on: the first one is being painted).
    requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('orvesta-dibujada')));
  });
})(window.O);
