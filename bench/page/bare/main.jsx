// The baseline: the smallest React page Vite builds, one heading.
import { createRoot } from 'react-dom/client';

createRoot(document.getElementById('root')).render(<h1>Quorvel Check</h1>);
