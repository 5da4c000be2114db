// What jsdom lacks and the toolkit asks for while it lays out and animates, for every component test.
let reducedMotion = false;

/** Whether the stand-in media query reports that the user prefers reduced motion. */
export function setReducedMotion(value: boolean): void {
  reducedMotion = value;
}

window.matchMedia = (query: string) =>
  ({
    matches: reducedMotion && query.includes('prefers-reduced-motion: reduce'),
    media: query,
    onchange: null,
    addEventListener: () => {},
    removeEventListener: () => {},
    addListener: () => {},
    removeListener: () => {},
    dispatchEvent: () => false,
  }) as MediaQueryList;

window.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// No layout either: the toolkit's drop-downs scroll their active option into view.
Element.prototype.scrollIntoView ??= function scrollIntoView() {};
