#!/usr/bin/env node
// Times the lunar-javascript library converting days of 1901-2050 (every
// tenth day: one conversion takes tens of microseconds), for bench_calendar
// to print beside MoYun's own conversion in the same run.
//
// Output, one line per measure, best of the rounds, in nanoseconds per date:
//   code <ns>   the lunar year, month, day and leap flag of a date
//   text <ns>   the lunar month and day in Chinese
'use strict';

const { Solar } = require('lunar-javascript');

const rounds = Number(process.argv[2] || 3);
const dates = [];
for (let solar = Solar.fromYmd(1901, 1, 1); solar.getYear() <= 2050; solar = solar.next(10))
    dates.push([solar.getYear(), solar.getMonth(), solar.getDay()]);

function best(work) {
    let fastest = Infinity;
    let sink = 0;
    for (let round = 0; round < rounds; ++round) {
        const start = process.hrtime.bigint();
        for (const [y, m, d] of dates)
            sink += work(Solar.fromYmd(y, m, d).getLunar());
        const elapsed = Number(process.hrtime.bigint() - start);
        fastest = Math.min(fastest, elapsed / dates.length);
    }
    if (sink === 42)
        process.stderr.write('');
    return fastest;
}

const code = best((lunar) => lunar.getYear() * 10000 + Math.abs(lunar.getMonth()) * 100 + lunar.getDay() +
    (lunar.getMonth() < 0 ? 1 : 0));
const text = best((lunar) => (lunar.getMonthInChinese() + '月' + lunar.getDayInChinese()).length);
process.stdout.write(`dates ${dates.length}\ncode ${code.toFixed(1)}\ntext ${text.toFixed(1)}\n`);
