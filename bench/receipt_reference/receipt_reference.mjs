// The reference for bench_escpos: the customer receipt of BM_CustomerReceiptJobCachedLogo (twelve
// lines, every fourth with a side, the 384 × 192 logo, the signature's QR code) built by the npm
// receipt encoder (@point-of-sale/receipt-printer-encoder) as ESC/POS for an 80 mm printer in
// PC858, in the same lines and styles. The encoder has no cache for a logo: it turns the image
// into dots for every receipt. Prints the CPU time of one receipt, the best of several rounds, as
// "[Reference] receipt <µs> us" (and without the logo). Usage: node receipt_reference.mjs <folder
// with node_modules>
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(process.argv[2] || '.') + path.sep);
const ReceiptPrinterEncoder = require('@point-of-sale/receipt-printer-encoder');

const columns = 48;
const priceWidth = 8;
const nameWidth = columns - 4 - 2 * priceWidth - 2;

function logoImage() {
    const width = 384, height = 192;
    const data = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const grey = (x * 7 + y * 3) % 256;
            const at = (y * width + x) * 4;
            data[at] = data[at + 1] = data[at + 2] = grey;
            data[at + 3] = 255;
        }
    }
    return { data, width, height };
}

const euro = (value) => '€ ' + value.toFixed(2).replace('.', ',');
const rule = '-'.repeat(columns);

function fridayItems() {
    const items = [];
    for (let i = 0; i < 12; ++i) {
        const quantity = 1 + (i % 3);
        items.push({ name: 'Wiener Schnitzel vom Kalb mit Erdäpfelsalat', quantity, unit: 18.9,
                     total: 18.9 * quantity, side: i % 4 === 0 ? { name: 'Preiselbeeren', price: 0.5 } : null });
    }
    return items;
}

function buildReceipt(logo, items) {
    const encoder = new ReceiptPrinterEncoder({ language: 'esc-pos', columns, imageMode: 'raster',
                                                codepageMapping: 'epson', codepageCandidates: ['cp858'] });
    encoder.initialize().codepage('cp858');
    if (logo)
        encoder.align('center').image(logo, 384, 192, 'threshold').newline();
    encoder.align('center').bold(true).line('Gasthaus Zur Linde').bold(false).newline()
        .line('Lindenstraße 12').line('5020 Salzburg').line('UID: ATU12345678').line('Tel: +43 662 123456').newline()
        .align('left').line(rule)
        .align('center').line('Beleg Nr.: 2026-000815').line('Datum: 06.03.2026').line('Zeit: 21:47')
        .line('Tisch: Stüberl 3').line('Bedienung: Jürgen').newline()
        .align('left').line(rule)
        .bold(true).line('Anz ' + 'Artikel'.padEnd(nameWidth) + ' ' + 'EP'.padStart(priceWidth - 2) + ' ' +
                         'Betrag'.padStart(priceWidth - 6)).bold(false)
        .line(rule);
    let subtotal = 0;
    for (const item of items) {
        const name = item.name.length > nameWidth ? item.name.slice(0, nameWidth - 1) + '…' : item.name;
        encoder.line((item.quantity + 'x').padEnd(4) + name.padEnd(nameWidth) + ' ' +
                     euro(item.unit).padStart(priceWidth) + ' ' + euro(item.total).padStart(priceWidth));
        if (item.side)
            encoder.line('  + ' + item.side.name + ' ' + euro(item.side.price));
        subtotal += item.total;
    }
    encoder.line(rule);
    for (const [label, amount] of [['Zwischensumme:', subtotal], ['MwSt 10%:', 14.31], ['MwSt 20%:', 16.89]])
        encoder.line(label.padEnd(columns - priceWidth - 2) + euro(amount).padStart(priceWidth + 2));
    encoder.newline().bold(true).size(2, 2).line('GESAMT:' + ' '.repeat(10) + euro(subtotal)).size(1, 1).bold(false)
        .newline().line(rule)
        .align('center').line('Zahlungsart: Karte').line('Bezahlt: ' + euro(subtotal)).newline()
        .line(rule).bold(true).line('RKSV Signatur:').bold(false).newline()
        .qrcode('_R1-AT1_KASSE-01_2026-000815_2026-03-06T21:47:00_68,00')
        .line(rule).bold(true).line('Vielen Dank für Ihren Besuch!').bold(false)
        .cut();
    return encoder.encode();
}

// CPU microseconds of one receipt: the best of `rounds` rounds of `count` receipts each.
function measure(logo, items, count, rounds) {
    let best = Infinity;
    let bytes = 0;
    for (let r = 0; r < rounds; ++r) {
        const start = process.cpuUsage();
        for (let i = 0; i < count; ++i)
            bytes = buildReceipt(logo, items).length;
        const used = process.cpuUsage(start);
        best = Math.min(best, (used.user + used.system) / count);
    }
    return { best, bytes };
}

const logo = logoImage();
const items = fridayItems();
measure(logo, items, 20, 2); // warm up the compiler
const withLogo = measure(logo, items, 30, 5);
const withoutLogo = measure(null, items, 100, 5);
console.log(`[Reference] receipt ${withLogo.best.toFixed(1)} us (${withLogo.bytes} bytes)`);
console.log(`[Reference] receipt without logo ${withoutLogo.best.toFixed(1)} us (${withoutLogo.bytes} bytes)`);
