// The pet's ordinary lines. `{name}` becomes the user's display name, `{name}主人` the plain name plus
// "主人", `{cm}` a stretch length and `{todo}` a to-do's text. List tables are picked at random; keyed
// tables are looked up by key.

// The maker's slogans, quoted by a few rows below.
const SLOGAN_SMILE = '一笑了之';
const SLOGAN_FORGET = '是时候忘本了';
const SLOGAN_PAUSE = '世界暂停吧，让我在平静中存在一会';
const SLOGAN_WANT = 'I get everything I want';
const SLOGAN_DONE = '马上做完';

export const greeting = [
  `嗨 {name}！我是塔芙，${SLOGAN_SMILE}的那条鱼。今天也请多多关照～`,
  '哈喽 {name}，我是塔芙。右键可以换装、固定双脚拉长，或者找我玩游戏！',
  '早安午安晚安 {name}，塔芙在线值班中，先祝你今天心情松弛～',
  '{name} 上线啦！塔芙已经把今天的摸鱼与搬砖额度都记着了。',
];

export const idleChat = [
  '{name}，今天喝水了吗？咖啡和奶茶不算水哦（虽然我也爱喝）。',
  '摸摸头能回血哦 {name}，不信你鼠标在我头顶搓两下试试。',
  '{name}，桌面有不要的废文件直接拖过来喂我，本鱼帮你嚼碎送进废纸篓！',
  '{name}，坐直一点点，你的腰会偷偷感谢你的。',
  '{name}，肩膀是不是快贴到耳朵了？放松，往下沉一沉～',
  '盯屏幕好久啦 {name}，抬头看看窗外最远的那棵树吧。',
  '{name}，起来走两步吧，我六条脚都替你坐麻了。',
  '累了就歇五分钟吧 {name}，活儿又不会自己长腿跑掉。',
  '{name}，今天也要准点下班哦，加班可不算额外的摸鱼额度。',
  '到点就走吧 {name}，工位不会想你的，但本鱼会。',
  '{name}，我有六条脚，你有两只手，合起来就是八爪鱼级别的效率！',
  '偷偷告诉 {name}：我的六条脚其实各有名字，只是我自己也记不住。',
  '{name}，你说我这 T 字头戴帽子，是不是得买加宽款？',
  '我这 T 字头可以当置物架哦 {name}，放支笔试试？……算了，会掉。',
  `{name}，${SLOGAN_SMILE}吧，没有什么坎是摸会儿鱼过不去的。`,
  `{name}，${SLOGAN_FORGET}：先把烦恼放一放，喝口水再说。`,
  `${SLOGAN_PAUSE}……{name}要不要也一起？`,
  '{name}，右键「玩个游戏 → 塔芙占卜」，看看今天的运势再开工！',
  '日历绑好以后，开会前 5 分钟我会跳出来提醒 {name}，绝不让你迟到。',
  '{name}，脑子里的待办太多？打开工作助手记下来，我帮你盯着。',
  '{name}，做完一件就勾掉一件，看着待办清单变短超解压的！',
  '{name}，深呼吸三次，吸——呼——好，继续搬砖吧。',
  '{name}，屏幕是不是太亮了？眼睛会抗议的哦。',
  '{name}，手腕记得转一转，键盘侠也要保养装备。',
  '嘿 {name}，今天的笑容额度用了吗？我先给你打个样：嘿嘿。',
  '{name}专心干活的样子，本鱼看了都想认真起来。',
  '{name}，要不要开个番茄钟？专注一会儿，我掏出电脑陪你一起冲。',
  '午饭吃了吗 {name}？干饭不积极，摸鱼没力气哦。',
  '{name}，你的椅子刚刚跟我抱怨，说你坐太久了。',
  '{name}，今天要是不顺，就把坏心情丢给我，我用墨汁把它涂掉。',
  '{name}，我在屏幕边上给你站岗，放心干活吧。',
  '{name}，下午容易犯困，站起来伸个懒腰比咖啡还管用。',
  '如果工作卡壳了，不如点我右键跳两分钟绳换换脑子？',
  '有纠结的事别硬猜啦，右键「玩个游戏 → 答案之书」，让塔芙帮你拍板！',
  '眼睛累了就看看远处 20 秒，本鱼这两颗大眼珠子替你盯着屏幕。',
  '连了外接屏的话，直接把我拖过去或者顶部菜单栏点「切换显示屏」，我也能跟过去陪你哦！',
  '冷知识：2025 年本鱼还在鱼卵里泡着，2026 年才破壳。因为大家老说我二，就自封 12 月 2 日当生日啦。',
  '六条脚同时踩拍子，是本鱼独门的摸鱼节奏。',
  '我数了一下，我的脚比你多四条，所以摸鱼速度也快三倍。',
  'T 字头的好处：下雨天自带屋檐。',
  '有人说我的头像个订书机，本鱼坚决不承认。',
  '喝口水吧，水是鱼的老家，也是人的好朋友。',
  '背挺直，脖子别往前伸，不然会变成和我一样的长颈鱼。',
  '每隔一小时起来走走，腿会记住你的好。',
  '准点下班是一种美德，本鱼全力支持。',
  '今天的活今天干，明天的活……明天再说。',
  '工作再忙，也别忘了吃顿好的。',
  '本鱼今天也在努力发光发热（主要是发呆）。',
  '摸鱼小贴士：假装思考的时候，眉头要微微皱起来。',
  '累了就看看我，看我也算休息眼睛的一种（大概）。',
  '本鱼的记忆只有七秒？不对，那是金鱼，我可记得住你的待办。',
  '窗外的天空今天是什么颜色？去看一眼再回来告诉我。',
  '按住我往屏幕边上拖，我就能扒着边偷看你干活。',
  '右键点我还能换衣服，今天想看我穿哪一套？',
  '右键「固定双脚」以后，可以把我的头拉得超——长。',
  '远处的绿色最养眼，看一会儿再回来，我不会跑的。',
];

export const click = [
  '欢迎光临，{name}有什么吩咐？',
  '嘿嘿，塔芙被{name}戳到啦，Q 弹吧？',
  '似乎有些触动……{name}再戳塔芙一下试试？',
  '我在呢 {name}，右键可以换衣服、选姿态或者钉住我的脚。',
  '哎哟！手下留鱼呀 {name}～',
  '点我一下，好运 +1，再点一下，摸鱼理直气壮 +1。',
  '{name}，我这手感是不是比解压捏捏乐还好？',
  '收到信号！塔芙雷达已锁定 {name}。',
  '干嘛呀 {name}，想请我喝一杯吗？',
  '别光戳呀，试试按住我往屏幕边边拖，我会扒边偷看你。',
];

export const rapidPoke = [
  '{name}，您没事吧？把我当解压捏捏乐了是吧。',
  '是时候忘本了！{name}再戳我就不客气了。',
  '别戳啦 {name}，一笑了之的耐心也是有限度的。',
  '停停停！{name}你这手速不去抢演唱会门票可惜了！',
  '再戳我就躺平摆烂给你看哦 {name}！',
];

export const pinOn = '双脚已钉住。拖我的头可以无限拉长，拖我的脚还能挪位置。';
export const pinOff = '双脚解放啦，继续沿边漂浮。';

export const stretchFar = [
  '拉太长啦 {name}！我是塔芙不是拉面！',
  '{name}快松手！再拉我的 T 字头要飞去隔壁工位了！',
  '您没事吧 {name}？这长度已经能当跳绳了！',
  '哇啊啊 {name}，要断啦要断啦！',
  '救命！{name}你是在给我做拉伸还是准备弹射起步？',
];

export const snapBack = [
  '咻——回弹这么丝滑，{name}你上瘾了吧？',
  '好 Q 弹的回弹！差点把自己弹飞出屏幕。',
  '咚！脑袋归位，{name}别把我拉松了。',
  '弹回来了！感觉颈椎被{name}免费牵引了一次。',
];

export const fling = [
  '哇啊啊啊——{name}你把我当弹力球甩啊！',
  '救命！六条脚在空中狂蹬，晕鱼了！',
  '一笑了之……才怪！{name}你这臂力太猛了！',
  '起飞喽——{name}，下次能提前系个安全带吗？',
  '天旋地转！我好像看到了三只塔芙在眼前飘……',
];

export const turboTyping = [
  '马上做完！{name}你打字太快了，我六条脚都在冒烟！',
  '等忙完这一阵，就可以忙下一阵了！冲啊 {name}！',
  '键盘要起火星子啦 {name}，这是灵感大爆发了吗！',
  '噼里啪啦！{name}这手速，今天准能准点下班！',
];

export const accessories = {
  santaHat: 'Ho Ho Ho，圣诞塔芙上线。',
  cnyHat: '恭喜发财！{name}新年万事如意，奇遇连连。',
  chefHat: '欢迎光临，{name}今天想吃点什么？',
  bucketHat: '戴上渔夫帽，我就是整片海最潮的鱼。',
  crown: 'I get everything I want，本鱼登基了。',
  headBow: '头顶大蝴蝶结，{name}快夸我可爱。',
  doubleBuns: '扎上双丸子头，年味和元气都拉满了！',
  twintails: '双马尾甩起来！今天走元气塔芙路线。',
  doraBob: '齐刘海朵拉头上线！{name}，快告诉我地图在哪？',
  braids: '编上双麻花辫，今天是文艺又乖巧的小塔芙～',
  mermaidTail: '变身美人鱼塔芙！留两只手干活，尾巴用来优雅摸鱼～',
  headphones: '耳机一戴，世界暂停吧，让我在平静中存在一会。',
  earrings: '晃来晃去的珍珠耳环，{name}觉得显脸小吗？',
  diamondEarrings: '闪瞎了吗 {name}？这可是高定大钻耳环。',
  glasses: '戴上眼镜，感觉智商瞬间 +100。',
  sunglasses: '墨镜一戴，谁都不爱（除了{name}）。',
  yellowEyes: '换上同款绿眼白，{name}觉得我是不是更抽象了？',
  eyelashes: '眨巴眨巴，{name}，我的大睫毛电到你了吗？',
  blush: '似乎有些触动……{name}别老盯着我看，会脸红的。',
  mustache: '失敬失敬，{name}，小胡子一贴，本鱼瞬间稳重了不少。',
  scarf: '暖呼呼的酒红围巾，和我的橘色绝配。',
  tie: '领带一系，职场精英鱼上线，9:30 准时开工。',
  bowTie: `打上领结，今晚${SLOGAN_WANT}。`,
  monkRobe: '我开悟了，已超脱竞争的零和博弈。{name}，喝杯茶吧。',
  cnyTangzhuang: '穿上毛绒滚边红唐装，{name}新年大吉，红包拿来！',
  maidOutfit: '蓬蓬女仆裙穿上啦，{name}主人请多指教～',
  maidHeadband: '蕾丝女仆发箍戴好啦，甜度拉满！',
  witchHat: '紫色女巫帽戴上啦，今天气场两米八！',
  monkDots: '点上六点戒疤，阿弥陀佛，本鱼已看破红尘～',
  glovesOnFeet: '左右两条脚戴上手套啦，干活方便又暖和。',
  whiteSocks: '小白袜穿好啦，今天也是讲究鱼。',
  yellowSocks: '穿上小黄袜，全场最抽象的脚就是我。',
  fishnetSocks: '六条脚全穿渔网袜，{name}这波辣不辣？',
  pinkNails: '新做的粉色渐变美甲，六只脚闪闪发光。',
  randomOutfit: '当当当，{name}这套随机穿搭打几分？',
  clearOutfit: `${SLOGAN_SMILE}。回归原生态塔芙。`,
};

export const poses = {
  walk: '沿边巡游去喽，{name}有事叫我。',
  dance: '扭起来！{name}看我六条脚的魔性舞步。',
  typing: '笔记本已就位，{name}我们一起把活干完。',
  zen: '我开悟了，已超脱竞争的零和博弈。既然{name}来了，就与我共进一杯茶吧。',
  cocktail: `${SLOGAN_WANT}！干杯 {name}。`,
  wangzai: '再看我，就把你喝掉！{name}要来一口旺仔牛奶吗？',
  blep: '准备使坏！是时候忘本了哈哈。',
  heart: `给你比个大心 {name}，${SLOGAN_SMILE}。`,
  offwork: `下班喽，美哉！{name}快${SLOGAN_FORGET}吧。`,
  lie: '世界暂停吧，让我在平静中存在一会。',
  box: '躲进盒子里暗中观察 {name}...',
  skeptical: '{name}，您没事吧？确定真的在工作吗？',
  cry: '呜哇哇哇——等忙完这一阵，就可以忙下一阵了！',
  sleep: 'Zzz... 午休一下，{name}记得也歇会儿。',
};

export const assistant = {
  pomoStart: '专注开始，{name}加油，我也掏出电脑陪你一起冲。',
  pomoPause: '番茄钟暂停啦，{name}稍微喘口气。',
  pomoDone: `叮咚！${SLOGAN_DONE}。{name}专注完成，快喝口水休息一下。`,
  todoAdd: '记下啦 {name}，「{todo}」，我盯着你完成。',
  todoDone: '美哉！{name}搞定了「{todo}」，离 19:30 下班又近一步。',
};

export const settings = {
  nameSaved: '记住啦，以后我就叫你 {name}，请多关照。',
  patrolBottom: '已切换：仅在屏幕底边巡游。',
  patrolEdges: '已切换：沿着底/左/右边缘巡游。',
  patrolStay: '已切换：原地漂浮不乱跑。',
  resetPos: '回到屏幕底边啦，{name}。',
};

/** The line tables as one object, the shape the page knows as `TAFU_DIALOGUES`. */
export const TAFU_DIALOGUES = {
  greeting,
  idleChat,
  click,
  rapidPoke,
  pinOn,
  pinOff,
  stretchFar,
  snapBack,
  fling,
  turboTyping,
  accessories,
  poses,
  assistant,
  settings,
};
