#!/usr/bin/env node
// Writes the fixture tests/data/calendar/lunar-month-starts.txt: for every
// lunar year 1900-2051, as computed by the lunar-javascript library, its leap
// month and the Gregorian date of the first day of each of its months. The
// calendar tests rebuild every day of 1901-2050 from it when node is absent.
//
//   node tools/lunar-facts/month-starts.js > tests/data/calendar/lunar-month-starts.txt
'use strict';

const { Solar } = require('lunar-javascript');
const version = require('lunar-javascript/package.json').version;

const pad = (value, width) => String(value).padStart(width, '0');
const years = new Map(); // lunar year -> { leap, starts: [yyyyMMdd ...] }

let solar = Solar.fromYmd(1900, 1, 1);
while (solar.getYear() <= 2052) {
    const lunar = solar.getLunar();
    if (lunar.getDay() === 1) {
        const year = lunar.getYear();
        if (!years.has(year))
            years.set(year, { leap: 0, starts: [], firstMonth: Math.abs(lunar.getMonth()) });
        const entry = years.get(year);
        if (lunar.getMonth() < 0)
            entry.leap = -lunar.getMonth();
        entry.starts.push(`${solar.getYear()}${pad(solar.getMonth(), 2)}${pad(solar.getDay(), 2)}`);
    }
    solar = solar.next(1);
}

const lines = [
    `# Lunar month starts, lunar years 1900-2051, from lunar-javascript ${version}.`,
    '# Made by: node tools/lunar-facts/month-starts.js > tests/data/calendar/lunar-month-starts.txt',
    '# One line per lunar year: the year, its leap month (0 for none), then the',
    '# Gregorian date (yyyyMMdd) of the first day of each month in order; the leap',
    '# month comes right after the month of the same number.',
];
for (const [year, entry] of years) {
    if (year < 1900 || year > 2051)
        continue;
    const expected = entry.leap ? 13 : 12;
    if (entry.firstMonth !== 1 || entry.starts.length !== expected)
        throw new Error(`lunar year ${year}: ${entry.starts.length} months starting with month ${entry.firstMonth}`);
    lines.push(`${year} ${entry.leap} ${entry.starts.join(' ')}`);
}
process.stdout.write(lines.join('\n') + '\n');
