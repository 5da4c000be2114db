// The page theme: the toolkit's defaults with the CircularStd body font; headings keep the system font list.
import { createTheme, DEFAULT_THEME, Notification } from '@mantine/core';

export const theme = createTheme({
  fontFamily: 'CircularStd, sans-serif',
  // Without this the toolkit would carry the body font over to the headings.
  headings: { fontFamily: DEFAULT_THEME.headings.fontFamily },
  // The toolkit's own default is md (8 px); the page's controls and code block use 4 px corners.
  defaultRadius: 'sm',
  components: {
    Notification: Notification.extend({
      // The close button is a bare icon: without a label a screen reader announces only "button".
      defaultProps: { closeButtonProps: { 'aria-label': 'Close notification' } },
      // The toolkit's "medium" weight is 600 here, which the buttons keep; the titles are 500.
      styles: { title: { fontWeight: 500 } },
    }),
  },
});
