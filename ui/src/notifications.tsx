// The page's notification host; the report's outcome is the only thing it ever shows.
import { Notifications } from '@mantine/notifications';
import '@mantine/notifications/styles.css';

/** Mount once inside MantineProvider, before App. */
export function NotificationHost() {
  return (
    <Notifications
      position="bottom-right"
      limit={5}
      autoClose={4000}
      // Each notification keeps its own timer: resting on one pauses that one alone.
      pauseResetOnHover="notification"
      // A stray sideways wheel or swipe would close it unread: only the time-out and the close button do.
      allowScrollDismiss={false}
      allowDragDismiss={false}
    />
  );
}
