// Lines the shell speaks outside the line tables, with how long each shows (ms) and whether it cuts in.
// A line built from outside text (a file name, a score) carries it in `values`: the bubble fills only the
// line's own placeholders, so that text is never read as a template.

export const LINES = {
  boxWaiting: { text: '咦？有人来了… 我是塔芙，点我一下打开盒子认识我吧！', ms: 9000, force: true },
  unboxed: { text: '当当当！我是 Harbor Nine 的塔芙，一笑了之～ 快告诉我怎么称呼你吧！', ms: 5500, force: true },
  clingEdge: { text: '我趴在屏幕边边待着啦，不拖我出来我就不乱跑。', ms: 3400, force: false },
  headPat: { text: '呜呜好舒服，{name}再摸两下头嘛～', ms: 3200, force: true },
  wakeUp: { text: '嗯？{name}把我摇醒啦，我还想再眯五分钟呢…', ms: 3200, force: true },
  inkSplash: { text: '惹毛本鱼了！{name}接招，赏你一口墨汁冷静冷静！', ms: 3800, force: true },
  keepOneDockIcon: { text: '至少保留 1 个快捷图标哦～', ms: 2200, force: true },
  oracleOpen: { text: '心里默念一个问题，选个 1~100 的数字，本鱼戴好帽子帮你翻开答案之书！', ms: 5000, force: true },
  oracleClosed: { text: '答案之书收好啦，有纠结随时再找我～', ms: 2600, force: true },
  quitPreview: { text: '浏览器预览直接关掉标签页就行，桌面安装包里点这里就会退出哦。', ms: 3400, force: true },
  singleScreen: {
    text: '当前只检测到一块显示屏哦，连上外接屏后直接把我拖过去或者点这里就能跨屏！',
    ms: 3800,
    force: true,
  },
  movedToScreen: { text: '换个屏幕继续陪你干活～', ms: 2600, force: true },
  dailyOutfitOn: { text: '今日随机穿搭已换好，怎么样，是不是挺好看？', ms: 3400, force: true },
  dailyOutfitOff: { text: '已关闭每日随机变装，保持你现在的穿搭～', ms: 2600, force: true },
  fileDragHover: { text: '啊——张大嘴等着啦，松手我就帮你嚼碎送进废纸篓！', ms: 2600, force: true },
};

/** The jump-rope invitation with the best score so far. */
export const jumpRopeReady = (best) => ({
  text: '准备好跳绳了吗 {name}？点「开始」或按空格开跳，当前最高纪录 {best} 下。',
  values: { best },
  ms: 3200,
  force: true,
});

/** What the eaten files are called in the line: the first name quoted, or a plain count. */
export function eatenLabel(n, firstName) {
  if (!firstName) return `${n} 个无用文件`;
  return `「${firstName}」` + (n > 1 ? ` 等 ${n} 个文件` : '');
}

/** The host moved the files to the trash. */
export const filesEaten = (label) => ({
  text: '啊呜真香！帮{name}吃掉了 {label}（已安全移入废纸篓），心情直接 +100！',
  values: { label },
  ms: 4800,
  force: true,
});

// Browser preview: the picker only counts, nothing is moved, and the pet says so.
export const filesTastedInPreview = (label) => ({
  text: '啊呜～浏览器预览里只能假装吃掉 {label}：文件都还在原处，没有移进废纸篓哦。',
  values: { label },
  ms: 4800,
  force: true,
});
