// The replay's controls: play and pause, a time slider that seeks, speed and
// loop. Shown only when serve was started with --replay.

const SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16];

function clockText(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, '0')}`;
}

export class ReplayBar {
  // `send(request)` posts {play, speed, loop, seek} and resolves to the status.
  constructor(elements, send, onError) {
    this.el = elements;
    this.send = send;
    this.onError = onError;
    this.status = null;
    this.dragging = false;
    for (const speed of SPEEDS) {
      const option = document.createElement('option');
      option.value = String(speed);
      option.textContent = `${speed}×`;
      elements.speed.append(option);
    }
    elements.play.addEventListener('click', () => this.request({ play: !(this.status && this.status.playing) }));
    elements.speed.addEventListener('change', () => this.request({ speed: Number(elements.speed.value) }));
    elements.loop.addEventListener('change', () => this.request({ loop: elements.loop.checked }));
    elements.seek.addEventListener('input', () => {
      this.dragging = true;
      this.showTime(Number(elements.seek.value));
    });
    elements.seek.addEventListener('change', async () => {
      await this.request({ seek: Number(elements.seek.value) });
      this.dragging = false;
    });
  }

  async request(body) {
    try {
      this.show(await this.send(body));
    } catch (error) {
      this.onError(String(error.message || error));
    }
  }

  // A status from the server, or null: there is no replay.
  show(status) {
    this.el.bar.hidden = !status;
    if (!status) return;
    this.status = status;
    const { play, seek, speed, loop } = this.el;
    play.textContent = status.playing ? 'Pause' : 'Play';
    play.setAttribute('aria-pressed', String(status.playing));
    seek.max = String(status.duration);
    if (!this.dragging) {
      seek.value = String(status.position);
      this.showTime(status.position);
    }
    if (document.activeElement !== speed) speed.value = String(status.speed);
    loop.checked = status.loop;
    if (status.error) this.onError(status.error);
  }

  showTime(position) {
    const duration = this.status ? this.status.duration : 0;
    this.el.time.textContent = `${clockText(position)} / ${clockText(duration)}`;
  }
}
