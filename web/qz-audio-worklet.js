// Plays the engine's sound: interleaved stereo blocks from the page, at the
// chip's rate (stepped to the context's rate if that differs). Playing
// starts once the pre-buffer is there; a queue that runs dry is an underrun
// and fills the pre-buffer again. It tells the page how it goes.
class QzFeed extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.prebuffer = o.prebuffer;
    this.maxQueued = o.maxQueued;
    this.step = o.inputRate / sampleRate;
    this.chunks = [];
    this.position = 0;  // frames into chunks[0]
    this.queued = 0;    // frames waiting
    this.started = false;
    this.ending = false;
    this.underruns = 0;
    this.dropped = 0;
    this.played = 0;
    this.lastReport = 0;
    this.port.onmessage = (e) => this.receive(e.data);
  }

  receive(data) {
    if (data === 'end') {
      this.ending = true;
      return;
    }
    this.chunks.push(data);
    this.queued += data.length / 2;
    while (this.queued > this.maxQueued && this.chunks.length > 1) {
      const old = this.chunks.shift();
      this.queued -= old.length / 2;
      this.dropped += old.length / 2;
      this.position = 0;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (!this.started && (this.queued >= this.prebuffer || (this.ending && this.queued > 0))) this.started = true;
    let i = 0;
    if (this.started) {
      for (; i < left.length && this.chunks.length; ++i) {
        const chunk = this.chunks[0];
        const k = 2 * Math.floor(this.position);
        left[i] = chunk[k];
        right[i] = chunk[k + 1];
        this.position += this.step;
        while (this.chunks.length && this.position >= this.chunks[0].length / 2) {
          this.position -= this.chunks[0].length / 2;
          this.queued -= this.chunks.shift().length / 2;
        }
      }
      this.played += i;
      if (i < left.length) {
        this.started = false;
        if (!this.ending) ++this.underruns;
      }
    }
    for (; i < left.length; ++i) left[i] = right[i] = 0;
    if (currentTime - this.lastReport >= 0.1) {
      this.lastReport = currentTime;
      this.port.postMessage({
        time: currentTime, played: this.played, underruns: this.underruns, dropped: this.dropped,
        queued: this.queued, started: this.started, rate: sampleRate,
      });
    }
    return true;
  }
}

registerProcessor('qz-feed', QzFeed);
