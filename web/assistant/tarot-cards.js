// The 22 major-arcana cards and their small vector pictures, built as SVG elements.

const SVG_NS = 'http://www.w3.org/2000/svg';

// Picture colours: pale yellows and white over the card's gradient, a dark shade for ground and towers.
const PALE = '#FEF9C3';
const CREAM = '#FDE68A';
const WHITE = '#FFFFFF';
const GOLD = '#FACC15';
const SHADE = 'rgba(15, 23, 42, 0.5)';
const PINK = '#F9A8D4';

const line = (d, stroke = PALE, width = 2.2) => ['path', { d, fill: 'none', stroke, 'stroke-width': width, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }]; // prettier-ignore
const fillPath = (d, fill) => ['path', { d, fill }];
const disc = (cx, cy, r, fill) => ['circle', { cx, cy, r, fill }];
const ring = (cx, cy, r, stroke = PALE, width = 2.2) => [
  'circle',
  { cx, cy, r, fill: 'none', stroke, 'stroke-width': width },
];
const box = (x, y, width, height, fill, rx = 0) => ['rect', { x, y, width, height, fill, rx }];
const star8 = (cx, cy, r, fill) => {
  const points = [];
  for (let i = 0; i < 16; i++) {
    const a = (Math.PI / 8) * i - Math.PI / 2;
    const d = i % 2 === 0 ? r : r * 0.42;
    points.push(`${(cx + Math.cos(a) * d).toFixed(1)},${(cy + Math.sin(a) * d).toFixed(1)}`);
  }
  return ['polygon', { points: points.join(' '), fill }];
};
const infinity = (cx, cy, w) =>
  line(`M${cx} ${cy} C${cx - w * 0.3} ${cy - w * 0.35} ${cx - w} ${cy - w * 0.35} ${cx - w} ${cy} S${cx - w * 0.3} ${cy + w * 0.35} ${cx} ${cy} S${cx + w} ${cy - w * 0.35} ${cx + w} ${cy} S${cx + w * 0.3} ${cy + w * 0.35} ${cx} ${cy}`); // prettier-ignore

function sunRays(cx, cy, r, long) {
  const rays = [];
  for (let i = 0; i < 8; i++) {
    const a = (Math.PI / 4) * i;
    const c = Math.cos(a);
    const s = Math.sin(a);
    rays.push(line(`M${cx + c * (r + 3)} ${cy + s * (r + 3)} L${cx + c * long} ${cy + s * long}`, CREAM, 2.4));
  }
  return rays;
}

export const TAROT_DECK = [
  { num: '0', name: '愚者', c1: '#38BDF8', c2: '#F59E0B', up: '新起点、直觉、无畏出发', rev: '冲动、犹豫、忽略风险',
    art: [disc(58, 34, 8, CREAM), fillPath('M8 96 L8 74 L34 70 L46 96 Z', SHADE), line('M18 68 Q40 40 64 62', WHITE, 2.4), disc(44, 60, 5, PALE)] },
  { num: 'I', name: '魔术师', c1: '#DC2626', c2: '#7C2D12', up: '行动力、创造力、资源在手', rev: '精力分散、尚未落地',
    art: [infinity(40, 34, 12), line('M40 48 L40 88', PALE, 3), disc(40, 47, 4, WHITE), disc(24, 80, 4, '#F87171'), disc(56, 80, 4, '#60A5FA')] },
  { num: 'II', name: '女祭司', c1: '#1E1B4B', c2: '#4338CA', up: '洞察、沉静、倾听内心', rev: '隐藏信息、思虑过多',
    art: [box(16, 34, 10, 56, PALE, 2), box(54, 34, 10, 56, SHADE, 2), fillPath('M44 50 A12 12 0 1 1 44 72 A9 9 0 1 0 44 50 Z', CREAM)] },
  { num: 'III', name: '皇后', c1: '#059669', c2: '#EC4899', up: '丰盛、温暖、灵感滋养', rev: '过度操心、需要照顾自己',
    art: [line('M26 40 L30 30 L35 38 L40 28 L45 38 L50 30 L54 40 Z', GOLD, 2), ring(40, 58, 10, PALE, 2.6), line('M40 68 L40 86 M32 78 L48 78', PALE, 2.6)] },
  { num: 'IV', name: '皇帝', c1: '#991B1B', c2: '#D97706', up: '秩序、掌控、稳步推进', rev: '过于固执、控制欲过强',
    art: [line('M22 90 L22 48 L58 48 L58 90 M22 70 L58 70', PALE, 2.4), fillPath('M28 42 L32 32 L36 38 L40 30 L44 38 L48 32 L52 42 Z', GOLD), line('M64 40 L64 86', PALE, 2.4), disc(64, 38, 3.5, WHITE)] },
  { num: 'V', name: '教皇', c1: '#581C87', c2: '#B45309', up: '经验、指引、可靠共识', rev: '打破常规、独立判断',
    art: [line('M20 92 L20 52 Q40 26 60 52 L60 92', PALE, 2.4), line('M30 84 L50 60 M50 84 L30 60', CREAM, 2.6), ring(30, 58, 3, CREAM, 2), ring(50, 58, 3, CREAM, 2), disc(40, 30, 6, GOLD)] },
  { num: 'VI', name: '恋人', c1: '#F43F5E', c2: '#7C3AED', up: '同频、选择、真诚联结', rev: '摇摆不定、需要对齐内心',
    art: [disc(40, 34, 7, CREAM), ...sunRays(40, 34, 7, 14), ['circle', { cx: 33, cy: 68, r: 12, fill: WHITE, opacity: 0.85 }], ['circle', { cx: 47, cy: 68, r: 12, fill: GOLD, opacity: 0.8 }]] },
  { num: 'VII', name: '战车', c1: '#1D4ED8', c2: '#0F172A', up: '突破、专注、加速向前', rev: '方向未定、别硬冲',
    art: [line('M40 58 L40 28', PALE, 2), fillPath('M40 28 L56 34 L40 40 Z', CREAM), box(22, 58, 36, 20, PALE, 3), ring(28, 84, 7, WHITE, 2.4), ring(52, 84, 7, WHITE, 2.4)] },
  { num: 'VIII', name: '力量', c1: '#EA580C', c2: '#FACC15', up: '以柔克刚、耐心、内在底气', rev: '短暂倦怠、先恢复能量',
    art: [infinity(40, 32, 11), disc(40, 66, 18, 'rgba(254, 249, 195, 0.75)'), fillPath('M40 52 Q54 64 40 82 Q26 64 40 52 Z', WHITE)] },
  { num: 'IX', name: '隐士', c1: '#0F172A', c2: '#0F766E', up: '沉淀、独处、看清本质', rev: '过度封闭、该向外聊聊',
    art: [fillPath('M6 94 L32 58 L46 74 L58 62 L76 94 Z', SHADE), ['circle', { cx: 40, cy: 40, r: 14, fill: CREAM, opacity: 0.35 }], star8(40, 40, 9, WHITE)] },
  { num: 'X', name: '命运之轮', c1: '#312E81', c2: '#D97706', up: '转机、顺势而为、好运轮转', rev: '小波折、耐心等周期过去',
    art: [ring(40, 60, 22, PALE, 3), disc(40, 60, 5, GOLD), line('M40 38 L40 82 M18 60 L62 60', CREAM, 2)] },
  { num: 'XI', name: '正义', c1: '#B91C1C', c2: '#334155', up: '公平、清醒、权衡取舍', rev: '信息不全、暂缓定论',
    art: [line('M40 34 L40 90 M30 90 L50 90 M18 44 L62 44', PALE, 2.4), line('M18 44 L12 62 M18 44 L24 62 M62 44 L56 62 M62 44 L68 62', CREAM, 1.4), fillPath('M10 62 A8 5 0 0 0 26 62 Z', CREAM), fillPath('M54 62 A8 5 0 0 0 70 62 Z', CREAM)] },
  { num: 'XII', name: '倒吊人', c1: '#0D9488', c2: '#1E3A8A', up: '换个视角、以退为进', rev: '无谓僵持、该松手了',
    art: [line('M16 30 L64 30', PALE, 3), line('M40 30 L40 50', CREAM, 1.6), fillPath('M26 50 L54 50 L40 78 Z', PALE), disc(40, 84, 6, WHITE)] },
  { num: 'XIII', name: '死神', c1: '#18181B', c2: '#6B21A8', up: '结束旧章、轻装重启', rev: '舍不得放下旧习惯',
    art: [fillPath('M40 80 m-16 0 a16 16 0 0 1 32 0 Z', GOLD), fillPath('M4 96 Q40 66 76 96 Z', SHADE), fillPath('M46 30 A11 11 0 1 1 46 50 A8 8 0 1 0 46 30 Z', PALE)] },
  { num: 'XIV', name: '节制', c1: '#0284C7', c2: '#F59E0B', up: '平衡、调和、恰到好处', rev: '节奏失衡、放慢脚步',
    art: [fillPath('M16 40 L32 40 L29 54 L19 54 Z', PALE), fillPath('M48 70 L64 70 L61 84 L51 84 Z', PALE), line('M30 44 Q44 50 52 72', WHITE, 2), disc(40, 32, 3.5, WHITE)] },
  { num: 'XV', name: '恶魔', c1: '#1F2937', c2: '#991B1B', up: '执念、诱惑、看清束缚', rev: '解脱、重掌主动权',
    art: [fillPath('M24 32 L56 32 L40 54 Z', GOLD), ring(33, 74, 9, PINK, 2.6), ring(47, 74, 9, PINK, 2.6)] },
  { num: 'XVI', name: '高塔', c1: '#1E293B', c2: '#EA580C', up: '破局、醍醐灌顶、重构', rev: '提前预警、温柔调整',
    art: [box(28, 44, 24, 50, PALE, 1), box(35, 60, 10, 12, SHADE), fillPath('M50 24 L38 44 L46 44 L36 62 L56 38 L47 38 L56 24 Z', GOLD)] },
  { num: 'XVII', name: '星星', c1: '#0F172A', c2: '#06B6D4', up: '希望、治愈、清澈指引', rev: '暂时迷茫、别丢了信心',
    art: [star8(40, 46, 16, PALE), star8(18, 30, 5, WHITE), star8(62, 30, 5, WHITE), line('M10 84 Q20 78 30 84 T50 84 T70 84', WHITE, 2)] },
  { num: 'XVIII', name: '月亮', c1: '#312E81', c2: '#6366F1', up: '潜意识、敏感、拨开迷雾', rev: '真相浮现、焦虑消散',
    art: [fillPath('M46 26 A13 13 0 1 1 46 50 A10 10 0 1 0 46 26 Z', PALE), box(10, 58, 12, 34, SHADE), box(58, 58, 12, 34, SHADE), line('M40 94 Q30 84 42 76 T40 60', CREAM, 2)] },
  { num: 'XIX', name: '太阳', c1: '#F59E0B', c2: '#EF4444', up: '明朗、成功、纯粹快乐', rev: '好事稍晚、保持乐观',
    art: [...sunRays(40, 60, 14, 28), disc(40, 60, 14, PALE)] },
  { num: 'XX', name: '审判', c1: '#4C1D95', c2: '#F59E0B', up: '觉醒、复盘、迎来回响', rev: '自我怀疑、别苛责自己',
    art: [line('M10 44 Q40 18 70 44', PALE, 2.4), fillPath('M28 54 L56 44 L56 66 Z', CREAM), line('M12 82 Q22 76 32 82 T52 82 T72 82 M12 90 Q22 84 32 90 T52 90 T72 90', WHITE, 1.8)] },
  { num: 'XXI', name: '世界', c1: '#065F46', c2: '#4338CA', up: '圆满、收官、迈向新阶段', rev: '临门一脚、补齐最后细节',
    art: [['ellipse', { cx: 40, cy: 60, rx: 18, ry: 26, fill: 'none', stroke: GOLD, 'stroke-width': 3 }], disc(40, 60, 8, PALE), disc(14, 30, 3, WHITE), disc(66, 30, 3, WHITE), disc(14, 90, 3, WHITE), disc(66, 90, 3, WHITE)] },
]; // prettier-ignore

let gradients = 0;

function make(doc, tag, attrs) {
  const node = doc.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, String(value));
  return node;
}

/** The card's 80 × 120 picture as an SVG element; a reversed card is turned by 180 degrees. */
export function renderTarotCardSVG(card, doc = document, reversed = false) {
  const id = `tarot-grad-${++gradients}`;
  const svg = make(doc, 'svg', { viewBox: '0 0 80 120', width: 80, height: 120, class: 'tarot-card-svg', role: 'img' });
  svg.setAttribute('aria-label', card.name);
  const defs = make(doc, 'defs', {});
  const grad = make(doc, 'linearGradient', { id, x1: 0, y1: 0, x2: 1, y2: 1 });
  grad.append(
    make(doc, 'stop', { offset: 0, 'stop-color': card.c1 }),
    make(doc, 'stop', { offset: 1, 'stop-color': card.c2 }),
  );
  defs.append(grad);
  const body = make(doc, 'g', reversed ? { transform: 'rotate(180 40 60)' } : {});
  body.append(
    make(doc, 'rect', { x: 0, y: 0, width: 80, height: 120, rx: 8, fill: `url(#${id})` }),
    make(doc, 'rect', { x: 4, y: 4, width: 72, height: 112, rx: 5, fill: 'none', stroke: '#FDE68A', 'stroke-opacity': 0.72, 'stroke-width': 1.3 }), // prettier-ignore
  );
  const numeral = make(doc, 'text', { x: 40, y: 16, 'text-anchor': 'middle', fill: '#FEF9C3', 'font-size': 8.5, 'font-weight': 700, 'font-family': 'serif' }); // prettier-ignore
  numeral.textContent = card.num;
  const art = make(doc, 'g', { class: 'tarot-art' });
  for (const [tag, attrs] of card.art) art.append(make(doc, tag, attrs));
  const name = make(doc, 'text', {
    x: 40,
    y: 110,
    'text-anchor': 'middle',
    fill: '#FFFDF9',
    'font-size': 9,
    'font-weight': 700,
  });
  name.textContent = card.name;
  body.append(numeral, art, name);
  svg.append(defs, body);
  return svg;
}
