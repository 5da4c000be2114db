import '@testing-library/jest-dom/vitest';

// jsdom has no layout: the toolkit's drop-downs scroll their active option into view.
Element.prototype.scrollIntoView ??= function scrollIntoView() {};
