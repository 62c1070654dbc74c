// The chat's start: binds the panel's controls and registers the entry points the shell, voice and
// the quick reply call by name. The AI engine's parts are passed in (the real ones by default).
import { callTafuAI } from './ai.js';
import { buildTafuSystemPrompt } from './persona.js';
import { weatherForRequest } from './weather.js';
import { openChatPanel, appendChatBubble, sendChatMessage, chatHistory, chatOf, pushChatTurn } from './chat-panel.js';
import { tryExecuteDirectCommand } from './chat-direct.js';
import { executeTafuCommand } from './commands.js';
import { recordUserMemoryFromText, setLastProactiveQuestion } from './memory.js';
import { callFeature } from '../shell/features.js';

export function startChat(app, ai = {}) {
  const parts = {
    callAI: ai.callAI || callTafuAI,
    buildPrompt: ai.buildPrompt || buildTafuSystemPrompt,
    weatherFor: ai.weatherFor || weatherForRequest,
  };
  const { doc } = app;
  const send = () => sendChatMessage(app, parts);
  const field = doc.getElementById('chat-input');
  const button = doc.getElementById('btn-chat-send');
  if (button) button.addEventListener('click', send);
  if (field) {
    field.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      send();
    });
    // Back to listening when the user turns to the field again while nothing is pending.
    const listen = () => {
      if (!chatOf(app).busy && app.pet && callFeature(app.features, 'isChatPanelOpen')) {
        app.pet.chatState = 'listening';
      }
    };
    field.addEventListener('focus', listen);
    field.addEventListener('input', listen);
  }

  Object.assign(app.features, {
    openChatPanel: () => openChatPanel(app),
    appendChatBubble: (role, text, extraClass) => appendChatBubble(app, role, text, extraClass),
    sendChatMessage: send,
    chatHistory: () => chatHistory(app),
    pushChatTurn: (turn, cut) => pushChatTurn(app, turn, cut),
    tryExecuteDirectCommand: (text) => tryExecuteDirectCommand(app, text),
    executeTafuCommand: (type, argument) => executeTafuCommand(app, type, argument),
    recordUserMemoryFromText: (text) => recordUserMemoryFromText(app, text),
    setLastProactiveQuestion: (tag) => setLastProactiveQuestion(app, tag),
  });
}
