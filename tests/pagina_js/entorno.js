'use strict';
// The page's scripts without a browser: the document is a few named boxes, and the bridge is a
// small host that keeps one data text and checks revisions as the real one does.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const WEB = path.join(__dirname, '..', '..', 'resources', 'web');

class Anfitrion {
  constructor(texto = '') {
    this.archivo = texto; // the data file's text; '' when there is none
    this.mensajes = [];
    this.falla = null;    // an error text for the next stores
    this.retenidas = [];  // stores held until suelta()
    this.retener = false;
    this.aviso = '';
    this.sinOrdenes = new Set();
    this.ordenes = {};    // other commands: name -> function of the body giving the reply
  }
  rev(texto) {
    try { const d = JSON.parse(texto); return Number.isInteger(d.rev) ? d.rev : null; } catch (e) { return null; }
  }
  async postMessage(cuerpo) {
    cuerpo = JSON.parse(JSON.stringify(cuerpo));
    this.mensajes.push(cuerpo);
    if (this.sinOrdenes.has(cuerpo.que)) throw new Error('no existe ' + cuerpo.que);
    if (Object.hasOwn(this.ordenes, cuerpo.que)) return this.ordenes[cuerpo.que](cuerpo);
    if (cuerpo.que === 'carga') return this.aviso ? { json: this.archivo, aviso: this.aviso } : { json: this.archivo };
    if (cuerpo.que !== 'guarda') throw new Error('no existe ' + cuerpo.que);
    if (this.retener) await new Promise((r) => this.retenidas.push(r));
    if (this.rev(cuerpo.json) === null) return { ok: false, error: 'datos no válidos' };
    const actual = this.rev(this.archivo);
    if (actual !== null && actual !== cuerpo.base) return { ok: false, json: this.archivo };
    if (this.falla) return { ok: false, error: this.falla };
    this.archivo = cuerpo.json;
    return { ok: true };
  }
  guardas() { return this.mensajes.filter((m) => m.que === 'guarda'); }
  suelta() { this.retener = false; this.retenidas.splice(0).forEach((r) => r()); }
}

// A fresh page: the logic core, the common helpers and the data module, on this host, and
// the views named in `vistas` ('chat' for vistas/chat.js, or a file of the page such as 'ics.js'),
// which only define things as they load.
function pagina(anfitrion, vistas = []) {
  const cajas = {};
  const documento = {
    getElementById: (id) => (cajas[id] = cajas[id] || { id, textContent: '', className: '' }),
  };
  // The page's own timers (a store's pause, a retry) keep no test run waiting once it is over.
  const suelto = (f, ms) => { const t = setTimeout(f, ms); t.unref(); return t; };
  const contexto = { console, setTimeout: suelto, clearTimeout, setInterval, clearInterval, performance,
                     document: documento };
  contexto.window = contexto;
  if (anfitrion) contexto.webkit = { messageHandlers: { tovel: anfitrion } };
  vm.createContext(contexto);
  for (const f of ['nucleo.js', 'comun.js', 'campos.js', 'datos.js', ...vistas.map((v) => (v.endsWith('.js') ? v : 'vistas/' + v + '.js'))]) {
    vm.runInContext(fs.readFileSync(path.join(WEB, f), 'utf8'), contexto, { filename: f });
  }
  contexto.O.ESPERA = 5;
  contexto.O.REINTENTO = 20;
  return { O: contexto.O, aviso: () => documento.getElementById('aviso').textContent };
}

const espera = (ms) => new Promise((r) => setTimeout(r, ms));
async function hasta(condicion, ms = 2000) {
  const fin = Date.now() + ms;
  while (!condicion()) {
    if (Date.now() > fin) throw new Error('no llegó: ' + condicion);
    await espera(2);
  }
}

module.exports = { Anfitrion, pagina, espera, hasta };
