#!/usr/bin/env node
// Prints the Chinese lunar date of every day from 1901-01-01 to 2050-12-31,
// as computed by the lunar-javascript library, for cross-checking MoYun's
// built-in lunar year table.
//
// Output: a header line "lunar-days 19010101 54787" (first day, number of
// days), then one line per day in order: "<lunar year> <month> <day> <leap>",
// month 1-12, leap 1 when the month is a leap month, else 0.
'use strict';

const { Solar } = require('lunar-javascript');

const first = Solar.fromYmd(1901, 1, 1);
const lines = [];
let solar = first;
while (solar.getYear() <= 2050) {
    const lunar = solar.getLunar();
    const month = lunar.getMonth();
    lines.push(`${lunar.getYear()} ${Math.abs(month)} ${lunar.getDay()} ${month < 0 ? 1 : 0}`);
    solar = solar.next(1);
}
process.stdout.write(`lunar-days 19010101 ${lines.length}\n${lines.join('\n')}\n`);
