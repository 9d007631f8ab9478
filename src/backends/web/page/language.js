// The screen's language as the bar chooses it: remembered by the browser, and the page starts
// again in it, its songs and working file stored first.
import {say} from './message.js';
import {flush} from './storage.js';

const LANGUAGE = 'vrandolk-language';
// The keys that move a closed list's choice: Chromium fires `change` at each, which is no
// choice yet. Enter or leaving the list makes it one; a pick from the open list is one at once.
const BROWSING = /^(Arrow|Page|Home$|End$|.$)/u;

// The language as the bar last chose it, or null: then the screen is Czech and the
// announcements English, as ever.
export function chosenLanguage() {
  try {
    const chosen = localStorage.getItem(LANGUAGE);
    return chosen === 'en' || chosen === 'cs' ? chosen : null;
  } catch {
    return null;  // no storage for it: the default
  }
}

const choice = document.getElementById('language');
const running = chosenLanguage() ?? 'cs';
choice.value = running;
let browsing = false;
let restarting = false;

async function commit() {
  if (choice.value === running || restarting) return;
  try {
    localStorage.setItem(LANGUAGE, choice.value);
  } catch {
    say('This browser keeps no choice of language.', true);
    choice.value = running;
    return;
  }
  restarting = true;
  if (await flush()) {
    restarting = false;
    say('The browser did not store the working file, so the page has not started again: ' +
        'the language changes at the next reload.', true);
    return;
  }
  location.reload();
}

choice.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    commit();
  } else if (event.key === 'Escape') {
    choice.value = running;
  } else if (BROWSING.test(event.key) && !event.altKey) {
    browsing = true;  // the change it brings, if any, comes before the next task
    setTimeout(() => { browsing = false; });
  }
});
choice.addEventListener('change', () => {
  if (!browsing) commit();
});
choice.addEventListener('blur', commit);
