// Line icons of the dock and the context menu (24-unit view box; stroke width and caps come from the
// style sheet).
import {
  createElement,
  Cake,
  ChevronRight,
  Clock,
  Download,
  Gamepad2,
  Headphones,
  LogOut,
  MessageCircle,
  Mic,
  PersonStanding,
  Pin,
  Shirt,
  SlidersHorizontal,
  Smile,
  Star,
  Wind,
} from 'lucide';

const ICONS = {
  pin: Pin,
  chat: MessageCircle,
  mic: Mic,
  star: Star,
  wind: Wind,
  headphones: Headphones,
  shirt: Shirt,
  clock: Clock,
  cake: Cake,
  sliders: SlidersHorizontal,
  figure: PersonStanding,
  gamepad: Gamepad2,
  smile: Smile,
  download: Download,
  exit: LogOut,
  chevron: ChevronRight,
};

/** A new SVG element for the icon `name` (an empty SVG for an unknown name). */
export function icon(name, className = '') {
  const svg = createElement(ICONS[name] || [], { 'aria-hidden': 'true', 'stroke-width': 1.8 });
  if (className) svg.setAttribute('class', className);
  return svg;
}
