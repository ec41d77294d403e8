'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pagina } = require('./entorno.js');

const NBSP = '\u00a0';

test('el dinero se escribe como en España', async (t) => {
  const { O } = pagina(null);
  const casos = [
    [1200.5, '1.200,50 €'], [0, '0,00 €'], [30, '30,00 €'], [999.999, '1.000,00 €'],
    [1234567.891, '1.234.567,89 €'], [-45.5, '-45,50 €'], [NaN, '0,00 €'], ['12', '12,00 €'],
  ];
  for (const [n, esperado] of casos) {
    await t.test(String(n), () => assert.equal(O.euros(n), esperado.replace(' €', NBSP + '€')));
  }
});

test('el presupuesto lleva la fecha con su año, los importes en euros y el total en negrita', () => {
  const { O } = pagina(null, ['proyectos']);
  const html = O.presupuestoHtml({ nombre: 'Casa', cliente: 'Marta',
    presupuesto: { lineas: [{ t: 'Rodaje', importe: 1200.5 }, { t: 'Color', importe: 99.5 }] } });
  assert.ok(html.includes('Casa · Marta · ' + O.fechaLarga(Date.now()) + '</p>'));
  assert.match(O.fechaLarga(Date.now()), /^\d{1,2} de [a-z]+ de \d{4}$/);
  assert.equal(O.fechaLarga(new Date(2026, 11, 25, 12).getTime()), '25 de diciembre de 2026');
  assert.ok(html.includes('<td class="n">1.200,50' + NBSP + '€</td>'));
  assert.ok(html.includes('<strong>1.300,00' + NBSP + '€</strong>'));
});
