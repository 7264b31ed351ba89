// The tests' own writer and reader of a practice's code (?practica=CODE), from the record's
// layout alone, to check the page's links against: 12 bytes in URL-safe base64, 16 characters.
//   0      version, 1
//   1-2    the frequency's mantissa m, 0..9999, big-endian; 3: its exponent e + 8 (m x 10^e Hz)
//   4-5    the amplitude's mantissa; 6: its exponent + 8 (volts peak to peak)
//   7      the tolerance in per cent
//   8, 9   the starting sensitivity's and time base's index + 1, 0 when not given
//   10-11  CRC-16/CCITT-FALSE of bytes 0-9, big-endian
// A value is {m, e}; both mantissas and exponents 0 make a practice drawn at random.

export function crc16(bytes) {
  let crc = 0xffff;
  for (const byte of bytes) {
    crc ^= byte << 8;
    for (let bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1;
    crc &= 0xffff;
  }
  return crc;
}

// Any byte may be given as it is (`bytes` overrides), to write records the page must refuse.
export function encode({frequency = {m: 0, e: -8}, amplitude = {m: 0, e: -8}, tolerance = 5,
                        volt = -1, time = -1, version = 1, bytes = {}, crc} = {}) {
  const record = [version, frequency.m >> 8, frequency.m & 0xff, frequency.e + 8,
                  amplitude.m >> 8, amplitude.m & 0xff, amplitude.e + 8, tolerance, volt + 1,
                  time + 1];
  for (const [at, value] of Object.entries(bytes)) record[at] = value;
  const sum = crc ?? crc16(record);
  record.push(sum >> 8, sum & 0xff);
  return Buffer.from(record).toString('base64url');
}

// The record of a code, or null when it is not 16 characters of the alphabet or its sum is wrong.
export function decode(code) {
  if (!/^[A-Za-z0-9_-]{16}$/.test(code)) return null;
  const b = [...Buffer.from(code, 'base64url')];
  if (crc16(b.slice(0, 10)) !== (b[10] << 8 | b[11])) return null;
  return {
    version: b[0], frequency: {m: b[1] << 8 | b[2], e: b[3] - 8},
    amplitude: {m: b[4] << 8 | b[5], e: b[6] - 8}, tolerance: b[7], volt: b[8] - 1,
    time: b[9] - 1,
  };
}

// m x 10^e written plainly, as F and T are typed with it: 25 x 10^2 is "2500", 15 x 10^-1 "1.5".
export function plain({m, e}) {
  if (e >= 0) return String(m) + (m ? '0'.repeat(e) : '');
  const digits = String(m).padStart(1 - e, '0');
  const point = digits.length + e;
  return `${digits.slice(0, point)}.${digits.slice(point)}`.replace(/\.?0+$/, '') || '0';
}

// The keys that set a practice up on the instrument, typed before any other: F, its frequency,
// Enter; T, its amplitude, Enter; then the arrows from the first screen's settings (VoltIdx 6,
// TimeIdx 11) to the starting ones, where given.
export function practiceKeys({frequency, amplitude, volt, time}) {
  const steps = (from, to, finer, coarser) =>
    to < 0 ? '' : (to > from ? finer : coarser).repeat(Math.abs(to - from));
  return `F${plain(frequency)}<Enter>T${plain(amplitude)}<Enter>` +
      steps(6, volt, '<Up>', '<Down>') + steps(11, time, '<Right>', '<Left>');
}
