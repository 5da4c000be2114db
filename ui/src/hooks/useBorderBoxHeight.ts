// The rendered height of an element, border and padding included, kept up to date as it changes.
import { useCallback, useEffect, useRef, useState } from 'react';

export function useBorderBoxHeight<T extends HTMLElement>(): [(element: T | null) => void, number] {
  const [height, setHeight] = useState(0);
  const observer = useRef<ResizeObserver | null>(null);

  const ref = useCallback((element: T | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!element) return;
    setHeight(element.getBoundingClientRect().height);
    observer.current = new ResizeObserver(() => setHeight(element.getBoundingClientRect().height));
    observer.current.observe(element, { box: 'border-box' });
  }, []);

  useEffect(() => () => observer.current?.disconnect(), []);

  return [ref, height];
}
