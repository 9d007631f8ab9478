// The line under the bar: what the page says to the user, and the song it offers to load.
const message = document.getElementById('message');
const text = document.getElementById('message-text');
const loadButton = document.getElementById('message-load');
let offered = null;

// `load`, where given, is what the line's Load button does.
export function say(said, isError = false, load = null) {
  text.textContent = said;
  message.className = isError ? 'error' : '';
  offered = load;
  loadButton.hidden = !load;
}

export const saying = () => text.textContent;

loadButton.addEventListener('click', () => {
  const load = offered;
  say('');
  if (load) load();
});
