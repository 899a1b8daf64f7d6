'use strict';
// The PC's text screen (mode 3: 80 columns, 25 rows), in the picture's
// place. DOS writes a program's standard output there, so the page does
// the same with the lines the program prints in text mode: from the top
// left after the mode is set (which clears the screen), a long line wraps
// at the 80th column, and past the 25th row the screen scrolls up.
class QzTextScreen {
  static columns = 80;
  static rows = 25;

  constructor(element) {
    this.element = element;
    this.lines = [];
  }

  clear() {
    this.lines = [''];
    this.show();
  }

  // One line of standard output, with its newline.
  write(text) {
    const { columns, rows } = QzTextScreen;
    let rest = text;
    do {
      this.lines[this.lines.length - 1] = rest.slice(0, columns);
      rest = rest.slice(columns);
      this.lines.push('');
    } while (rest.length);
    if (this.lines.length > rows) this.lines.splice(0, this.lines.length - rows);
    this.show();
  }

  show() {
    const padded = [...this.lines];
    while (padded.length < QzTextScreen.rows) padded.push('');
    this.element.textContent = padded.join('\n');
  }

  // Scale the 80x25 grid to fill its box (the stage), whatever the font's
  // proportions.
  fit(width, height) {
    const e = this.element;
    e.style.transform = 'none';
    const { width: w, height: h } = e.getBoundingClientRect();
    if (w && h) e.style.transform = `scale(${width / w}, ${height / h})`;
  }
}
